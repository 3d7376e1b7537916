/*
 * Judges, before writing, whether reading would refuse a value. Each record kind goes through one
 * shared walk over its codec's fields. The document's name is checked for UTF-8, and an asset's
 * kind is checked against the known kind names.
 */
#include "doc/readable.hpp"

#include "doc/json/asset.hpp"
#include "doc/json/block_model.hpp"
#include "doc/value_walk.hpp"

namespace tavrendol::doc {

namespace {

template <class R>
std::optional<Refused> walk(const R& record) {
  // Runs every test over the codec's fields in reading order and stops at the first refusal, so
  // the value named is the one reading would name.
  return value_walk::first_refused<value_walk::Tests::All, json::Codec<R>>(record);
}

}  // namespace

std::optional<Refused> first_refused(const Block& record) { return walk(record); }
std::optional<Refused> first_refused(const Pin& record) { return walk(record); }
std::optional<Refused> first_refused(const Route& record) { return walk(record); }
std::optional<Refused> first_refused(const RouteLabel& record) { return walk(record); }
std::optional<Refused> first_refused(const Text& record) { return walk(record); }
std::optional<Refused> first_refused(const Area& record) { return walk(record); }
std::optional<Refused> first_refused(const Image& record) { return walk(record); }

std::optional<Unreadable> unreadable_name(std::string_view name) {
  std::optional<Unreadable> bad = not_utf8(name);
  // Places the failure under the "name" field so it points at the document's own field.
  if (bad) bad = under("name", *std::move(bad));
  return bad;
}

std::optional<Unreadable> unreadable_asset(const Asset& asset) {
  const auto number = static_cast<std::size_t>(asset.kind());
  // A kind number counts as readable only while it indexes the name list; any number at or past
  // its size is refused.
  if (number < json::ASSET_NAMES.size()) return std::nullopt;
  return under("kind", no_such_case(number, json::ASSET_NAMES));
}

}  // namespace tavrendol::doc
