/*
 * Builds the text of an edit's label from its verb and the operations it pushed. Label::describing
 * counts the distinct entities those operations touch. Several entities give a count with a plural
 * word; a single one gets a phrase from phrase_of. phrase_of first asks rename_of whether the
 * operation changes a name; otherwise it names the record from the record the operation carries or
 * from the one the document holds. nonblank, bare and called turn missing or blank names into
 * words, and excerpt shortens text content.
 */
#include "editor/edit/describe.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "base/overloaded.hpp"
#include "base/upper_case.hpp"
#include "base/utf8.hpp"

namespace tavrendol::editor::edit {

namespace {

using namespace doc;
using doc::LabelUpdate;
using doc::Document;

// Entity kinds in the order their plural words are listed; asset operations
// name no entity.
enum class Kind : std::uint8_t { Document, Block, Pin, Route, Text, Area, Image, RouteLabel };

// Indexed by Kind, so the entries must stay in the enumeration's order.
constexpr std::array<std::string_view, 8> PLURAL = {"documents", "blocks",     "pins",   "routes",
                                                    "text boxes", "areas",     "images", "route labels"};

struct Key {
  Kind kind;
  std::uint32_t id;
};

// The document itself counts as one entity with id 0. Asset operations give none and are left out
// of the count.
std::optional<Key> key_of(const OpCodes& op) {
  return std::visit(base::Overloaded{
                        [](const DocumentUpdate&) -> std::optional<Key> { return Key{Kind::Document, 0}; },
                        [](const BlockOp& o) -> std::optional<Key> { return Key{Kind::Block, o.id.value}; },
                        [](const PinOp& o) -> std::optional<Key> { return Key{Kind::Pin, o.id.value}; },
                        [](const RouteOp& o) -> std::optional<Key> { return Key{Kind::Route, o.id.value}; },
                        [](const TextOp& o) -> std::optional<Key> { return Key{Kind::Text, o.id.value}; },
                        [](const AreaOp& o) -> std::optional<Key> { return Key{Kind::Area, o.id.value}; },
                        [](const ImageOp& o) -> std::optional<Key> { return Key{Kind::Image, o.id.value}; },
                        [](const RouteLabelOp& o) -> std::optional<Key> { return Key{Kind::RouteLabel, o.id.value}; },
                        [](const AssetOp&) -> std::optional<Key> { return std::nullopt; },
                    },
                    op);
}

// A name change: the word shown, the old name as the document held it (none
// when the record is missing) and the new name as the operation carries it.
struct Rename {
  std::string_view word;
  std::optional<std::string_view> old_name;
  std::string_view new_name;
};

template <class U>
const U* update_of(const auto& record_op) {
  // Selects the record type's Update alternative out of crud, then the wanted field alternative.
  // It returns null for a create, a delete or an update of a different field.
  const auto* update = std::get_if<Update<typename std::remove_cvref_t<decltype(record_op)>::RecordUpdate>>(
      &record_op.crud);
  return update == nullptr ? nullptr : std::get_if<U>(&update->update);
}

// The new name of a caption update that changes the caption's name.
const std::string* caption_name(const LabelUpdate& update) {
  const auto* name = std::get_if<doc::label_update::Name>(&update);
  return name == nullptr ? nullptr : &name->value;
}

// The accessor returns a reference, so the view points into the stored string rather than into a
// temporary.
std::optional<std::string_view> field_or_none(const auto* record, auto field) {
  if (record == nullptr) return std::nullopt;
  return std::string_view(field(*record));
}

std::optional<Rename> rename_of(const Document& document, const OpCodes& op) {
  // Each branch reads the old name from the document as it stands. A missing record gives no old
  // name, which phrase_of treats like a blank one.
  if (const auto* d = std::get_if<DocumentUpdate>(&op)) {
    if (const auto* set = std::get_if<doc::document_update::SetName>(d))
      return Rename{"diagram", std::string_view(document.name()), set->name};
    return std::nullopt;
  }
  if (const auto* b = std::get_if<BlockOp>(&op)) {
    const doc::Block* block = document.block(b->id);
    // A title or type-label update counts as a rename only when it changes the caption's name, not
    // one of its other label fields.
    if (const auto* t = update_of<doc::block_update::Title>(*b))
      if (const std::string* name = caption_name(t->value))
        return Rename{"block", field_or_none(block, [](const doc::Block& r) -> auto& { return r.title.name; }), *name};
    if (const auto* t = update_of<doc::block_update::TypeLabel>(*b))
      if (const std::string* name = caption_name(t->value))
        return Rename{"block type",
                      field_or_none(block, [](const doc::Block& r) -> auto& { return r.type_label.name; }), *name};
    return std::nullopt;
  }
  if (const auto* p = std::get_if<PinOp>(&op)) {
    const doc::Pin* pin = document.pin(p->id);
    if (const auto* u = update_of<doc::pin_update::Name>(*p))
      return Rename{"pin", field_or_none(pin, [](const doc::Pin& r) -> auto& { return r.name; }), u->value};
    if (const auto* u = update_of<doc::pin_update::TypeName>(*p))
      return Rename{"pin type", field_or_none(pin, [](const doc::Pin& r) -> auto& { return r.type_name; }), u->value};
    if (const auto* u = update_of<doc::pin_update::Tag>(*p))
      return Rename{"pin tag", field_or_none(pin, [](const doc::Pin& r) -> auto& { return r.tag; }), u->value};
    return std::nullopt;
  }
  if (const auto* r = std::get_if<RouteOp>(&op)) {
    if (const auto* u = update_of<doc::route_update::Name>(*r))
      return Rename{"route", field_or_none(document.route(r->id), [](const doc::Route& x) -> auto& { return x.name; }),
                    u->value};
    return std::nullopt;
  }
  if (const auto* a = std::get_if<AreaOp>(&op)) {
    if (const auto* t = update_of<doc::area_update::Title>(*a))
      if (const std::string* name = caption_name(t->value))
        return Rename{"area", field_or_none(document.area(a->id), [](const doc::Area& x) -> auto& { return x.title.name; }),
                      *name};
    return std::nullopt;
  }
  return std::nullopt;
}

// Longer contents are cut to this many characters, the last being "…".
constexpr std::size_t EXCERPT_CHARS = 40;

// The content's words joined by single spaces, cut to an excerpt.
std::string excerpt(std::string_view content) {
  std::string joined;
  joined.reserve(content.size());
  std::size_t chars = 0;
  bool in_word = false;
  // Where the text would end if it were cut after EXCERPT_CHARS - 1 chars.
  std::size_t cut = std::string::npos;
  // Whitespace only ends a word, and a space is added just before the next word. Leading, trailing
  // and repeated whitespace therefore vanish: "  a \t b " becomes "a b".
  base::for_each_char(content, [&](char32_t ch, std::size_t offset) {
    // offset is a byte position. Copying the decoded length keeps multi-byte characters whole,
    // while chars counts characters, not bytes.
    const std::size_t length = base::decode(content, offset).length;
    if (base::is_white_space(ch)) {
      in_word = false;
      return;
    }
    if (!in_word && !joined.empty()) {
      // The 40th character may be this space itself; recording cut before it keeps 39 characters.
      if (chars == EXCERPT_CHARS - 1) cut = joined.size();
      joined += ' ';
      ++chars;
    }
    in_word = true;
    if (chars == EXCERPT_CHARS - 1) cut = joined.size();
    joined.append(content.substr(offset, length));
    ++chars;
  });
  if (chars <= EXCERPT_CHARS) return joined;
  // For a single 50-letter word, cut falls just past the 39th letter, so with the ellipsis the
  // result is 40 characters.
  joined.resize(cut);
  // The joined text has single spaces only, so at most one is left at the end.
  if (!joined.empty() && joined.back() == ' ') joined.pop_back();
  joined += "…";
  return joined;
}

struct Phrase {
  std::string text;
  // A rename of something that had no name: the verb becomes "Name".
  bool names_anew = false;
};

Phrase phrase_of(const Document& document, const OpCodes& op) {
  if (auto rename = rename_of(document, op)) {
    // A blank new name falls through to the plain phrase. A blank or missing old name gives just
    // the new name and switches the verb.
    if (auto new_name = nonblank(rename->new_name)) {
      if (auto old_name = nonblank(rename->old_name))
        return {fmt::format("{} to “{}”", called(rename->word, old_name), *new_name)};
      return {called(rename->word, new_name), true};
    }
  }
  return std::visit(
      base::Overloaded{
          [&](const DocumentUpdate&) -> Phrase { return {"the diagram"}; },
          [&](const BlockOp& o) -> Phrase {
            if (const auto* c = std::get_if<Create<doc::Block>>(&o.crud)) {
              // A created block is named from the record the operation carries, not from the
              // document.
              return {called("block", c->record.title.name)};
            }
            const doc::Block* b = document.block(o.id);
            return {called("block", b ? std::optional<std::string_view>(b->title.name) : std::nullopt)};
          },
          [&](const PinOp& o) -> Phrase {
            if (const auto* c = std::get_if<Create<doc::Pin>>(&o.crud)) return {called("pin", c->record.name)};
            const doc::Pin* p = document.pin(o.id);
            return {called("pin", p ? std::optional<std::string_view>(p->name) : std::nullopt)};
          },
          [&](const RouteOp& o) -> Phrase {
            // A new route is told by its ends; its name is not shown.
            if (const auto* c = std::get_if<Create<doc::Route>>(&o.crud))
              return {fmt::format("route {}", between(document, c->record.from, c->record.to))};
            const doc::Route* r = document.route(o.id);
            if (r == nullptr) return {called("route", std::nullopt)};
            // An existing route shows its name as well as its ends; a missing one shows neither.
            return {fmt::format("{} {}", called("route", r->name), between(document, r->from, r->to))};
          },
          [&](const TextOp& o) -> Phrase {
            if (const auto* c = std::get_if<Create<doc::Text>>(&o.crud)) return {called("text", c->record.text)};
            if (const auto* u = update_of<doc::text_update::Text>(o)) {
              // A content change is shown by the new content's excerpt. Content that is all
              // whitespace gives just "text".
              std::string cut = excerpt(u->value);
              if (cut.empty()) return {"text"};
              return {fmt::format("text to “{}”", cut)};
            }
            const doc::Text* t = document.text(o.id);
            return {called("text", t ? std::optional<std::string_view>(t->text) : std::nullopt)};
          },
          [&](const AreaOp& o) -> Phrase {
            if (const auto* c = std::get_if<Create<doc::Area>>(&o.crud)) return {called("area", c->record.title.name)};
            const doc::Area* a = document.area(o.id);
            return {called("area", a ? std::optional<std::string_view>(a->title.name) : std::nullopt)};
          },
          [&](const ImageOp&) -> Phrase { return {"image"}; },
          [&](const RouteLabelOp&) -> Phrase { return {"route label"}; },
          [&](const AssetOp&) -> Phrase { return {"the drawing"}; },
      },
      op);
}

// One end of a route: "{block}:{pin}".
std::string end_of(const Document& document, doc::PinId pin_id) {
  const doc::Pin* pin = document.pin(pin_id);
  // Without the pin its owner is unknown too, so both parts are untitled.
  if (pin == nullptr) return "untitled block:untitled pin";
  const doc::Block* owner = document.block(pin->owner);
  return fmt::format("{}:{}", bare("block", owner ? std::optional<std::string_view>(owner->title.name) : std::nullopt),
                     bare("pin", pin->name));
}

}  // namespace

std::optional<std::string_view> nonblank(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  // The trimmed view is returned, so names appear without surrounding whitespace.
  std::string_view trimmed = base::trim(*text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

std::string bare(std::string_view word, std::optional<std::string_view> name) {
  // Unlike called, gives the name without the word or quotes, which is the form route ends use.
  if (auto n = nonblank(name)) return std::string(*n);
  return fmt::format("untitled {}", word);
}

std::string called(std::string_view word, std::optional<std::string_view> name) {
  if (auto n = nonblank(name)) return fmt::format("{} “{}”", word, *n);
  return fmt::format("untitled {}", word);
}

std::string between(const Document& document, doc::PinId from, doc::PinId to) {
  return fmt::format("from {} to {}", end_of(document, from), end_of(document, to));
}

std::string Label::describing(const doc::DocIndex::View& view, std::span<const OpCodes> ops) const {
  // A label given as fixed text ignores the operations.
  if (const auto* text = std::get_if<std::string>(&form)) return *text;
  std::string_view verb = std::get<Verb>(form).word;

  // The phrase needs only the number of distinct entities, whether they
  // are all of one kind, and the first operation that names an entity (the
  // one phrased when it is the only one): counted by sorting, since a paste,
  // cut or delete may name a hundred thousand.
  const OpCodes* first = nullptr;
  Kind first_kind = Kind::Document;
  bool one_kind = true;
  std::vector<std::uint64_t> keys;
  for (const OpCodes& op : ops) {
    std::optional<Key> key = key_of(op);
    if (!key) continue;
    if (first == nullptr) {
      first = &op;
      first_kind = key->kind;
      keys.reserve(ops.size());
    }
    one_kind = one_kind && key->kind == first_kind;
    // Kind goes in the upper 32 bits and the id in the lower, so keys of different kinds differ:
    // block 5 and pin 5 pack to different numbers.
    keys.push_back(std::uint64_t{static_cast<std::uint8_t>(key->kind)} << 32 | key->id);
  }
  std::ranges::sort(keys);
  // ranges::unique moves the repeats to the tail and returns that tail, so the size minus the
  // tail's size is the number of distinct keys; keys {3, 3, 7} give 3 − 1 = 2.
  const std::size_t count = keys.size() - std::ranges::unique(keys).size();

  std::string phrase;
  if (count == 0) {
    // No operation named an entity, as when only asset operations were pushed.
    phrase = "the drawing";
  } else if (count > 1) {
    // Mixed kinds fall back to "shapes": two blocks and a pin give "3 shapes", while three blocks
    // give "3 blocks".
    phrase = fmt::format("{} {}", count, one_kind ? PLURAL[static_cast<std::size_t>(first_kind)] : "shapes");
  } else {
    // With one distinct entity, first is its earliest operation, even if later operations touch it
    // too.
    Phrase one = phrase_of(view.document, *first);
    if (one.names_anew) verb = "Name";
    phrase = std::move(one.text);
  }
  // The verb and phrase are joined with one space before the first letter is raised.
  return base::first_to_upper(fmt::format("{} {}", verb, phrase));
}

}  // namespace tavrendol::editor::edit
