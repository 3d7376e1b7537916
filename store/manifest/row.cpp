/*
 * Builds the JSON form of a manifest row and derives its canonical bytes and its digest from that
 * form. to_json puts each field into a Json tree, with the row kind as a bare string or as a
 * one-member step object. canonical_bytes writes that tree with write_canonical, and digest hashes
 * those bytes. set_touched keeps the touched list within its limit and records whether it was cut.
 */
#include "store/manifest/row.hpp"

namespace tavrendol::store::manifest {

namespace {

Json text(std::string s) { return Json{std::move(s)}; }

// step("undo", 4) gives {"undo":{"of":4}}.
Json step(std::string_view name, std::uint64_t of) {
  JsonObject inner;
  inner.reserve(1);
  inner.emplace_back("of", Json{of});
  JsonObject outer;
  outer.reserve(1);
  outer.emplace_back(std::string(name), Json{std::move(inner)});
  return Json{std::move(outer)};
}

struct KindJson {
  Json operator()(const row_kind::Edit&) const { return text("edit"); }
  Json operator()(const row_kind::Undo& u) const { return step("undo", u.of); }
  Json operator()(const row_kind::Redo& r) const { return step("redo", r.of); }
  Json operator()(const row_kind::Tag&) const { return text("tag"); }
  Json operator()(const row_kind::Untag&) const { return text("untag"); }
};

}  // namespace

Json to_json(const RowKind& kind) { return std::visit(KindJson{}, kind); }

void Row::set_touched(std::vector<doc::EntityRef> entities) {
  // A list longer than TOUCHED_LIMIT keeps its first TOUCHED_LIMIT entities and sets truncated; a
  // list at the limit is kept whole and clears it.
  truncated = entities.size() > TOUCHED_LIMIT;
  if (truncated) entities.resize(TOUCHED_LIMIT);
  touched = std::move(entities);
}

Json Row::to_json() const {
  JsonObject author_json;
  author_json.reserve(2);
  author_json.emplace_back("name", text(author.name));
  // A missing id is written as null rather than left out, so the author object always has both
  // keys.
  author_json.emplace_back("id", author.id ? text(*author.id) : Json{nullptr});

  JsonArray scope_json;
  scope_json.reserve(scope.size());
  for (doc::BlockId b : scope) scope_json.push_back(text(doc::to_string(b)));

  JsonObject camera_json;
  camera_json.reserve(3);
  // Going through Json::number, a camera value that is not finite becomes null.
  camera_json.emplace_back("x", Json::number(static_cast<double>(camera.x)));
  camera_json.emplace_back("y", Json::number(static_cast<double>(camera.y)));
  camera_json.emplace_back("zoom", Json::number(static_cast<double>(camera.zoom)));

  // Collected in this order; the canonical writer sorts the keys anyway.
  JsonObject row;
  // Twelve is every key a row can have, counting scope_names, touched and truncated.
  row.reserve(12);
  row.emplace_back("rev", Json{rev});
  row.emplace_back("kind", manifest::to_json(kind));
  row.emplace_back("wall_time", Json{wall_time});
  row.emplace_back("author", Json{std::move(author_json)});
  row.emplace_back("label", text(label));
  row.emplace_back("scope", Json{std::move(scope_json)});
  // scope_names, touched and truncated are left out when empty or false, so such rows carry no key
  // for them.
  if (!scope_names.empty()) {
    JsonArray names;
    names.reserve(scope_names.size());
    for (const std::string& n : scope_names) names.push_back(text(n));
    row.emplace_back("scope_names", Json{std::move(names)});
  }
  row.emplace_back("camera", Json{std::move(camera_json)});
  if (!touched.empty()) {
    JsonArray list;
    list.reserve(touched.size());
    for (const doc::EntityRef& e : touched) list.push_back(text(doc::to_string(e)));
    row.emplace_back("touched", Json{std::move(list)});
  }
  if (truncated) row.emplace_back("truncated", Json{true});
  // hash and parent are written as members too, so the bytes that digest hashes include them.
  row.emplace_back("hash", text(hash.to_string()));
  row.emplace_back("parent", text(parent.to_string()));
  return Json{std::move(row)};
}

std::string Row::canonical_bytes() const {
  std::string out;
  write_canonical(to_json(), out);
  return out;
}

// The digest follows every member that to_json writes, in whatever order they were collected.
record::Digest Row::digest() const { return record::Digest::of(canonical_bytes()); }

}  // namespace tavrendol::store::manifest
