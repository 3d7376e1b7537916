// Reads arbitrary bytes as a document text, a clipboard snapshot, an asset
// and a Base64 text. Checking a document text must answer as reading it
// does, with the same error. A document that reads must write (unless an SVG
// payload read from a byte array is not UTF-8), read back equal, and write
// the same bytes again; accepted Base64 must be the one canonical text of its
// bytes; every refusal must carry a message and a place.
//
// Then a few commits drawn from the input (creations and updates whose
// values lie near every bound of the document's extent, and now and then
// hold a string that is not UTF-8, a number past an enumeration's last case,
// a text box's width of 0 or an asset of no kind) are folded onto the
// document read, or onto an empty one: every document a fold accepts must
// write a revision text that reads back to it, as the store writes it, and
// file its assets under names that give their kinds back; a fold refused
// for the extent must name a value that reading refuses, and one refused for
// a value that would not read back must name what the commit changed.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <iterator>
#include <random>
#include <vector>

#include "base/base64.hpp"
#include "base/utf8.hpp"
#include "base/utf8_check.hpp"
#include "doc/json/asset.hpp"
#include "doc/json/document.hpp"
#include "doc/json/snapshot.hpp"
#include "doc/extent.hpp"
#include "doc/json/block_model.hpp"
#include "doc/json/text.hpp"
#include "fuzz/assets.hpp"
#include "store/assets/asset_entry.hpp"

namespace {

using namespace tavrendol;
using namespace tavrendol::doc;

[[noreturn]] void broken(const char* what, std::string_view input, std::string_view detail) {
  std::fprintf(stderr, "%s\ninput: %.*s\ndetail: %.*s\n", what, static_cast<int>(input.size()), input.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

void placed(const tavrendol::doc::json::Error& e, std::string_view input) {
  if (e.line == 0 || e.message.empty()) broken("error without place or text", input, e.text());
}

bool holds_unwritable_svg(const tavrendol::doc::Document& document) {
  for (const auto& [digest, asset] : document.assets()) {
    if (tavrendol::fuzzing::unwritable_svg(asset)) return true;
  }
  return false;
}

void document_round_trip(std::string_view input) {
  auto first = tavrendol::doc::json::read_document(input);
  // Checking keeps nothing but must answer what reading answers.
  auto checked = tavrendol::doc::json::check_document(input);
  if (checked.has_value() != first.has_value()) broken("checking and reading disagree", input, "");
  if (!first && checked.error().text() != first.error().text())
    broken("checking and reading fail apart", input, checked.error().text() + " / " + first.error().text());
  if (!first) return placed(first.error(), input);
  auto written = tavrendol::doc::json::document_text(*first);
  if (!written) {
    if (!holds_unwritable_svg(*first)) broken("write refused a writable document", input, written.error().message());
    return;
  }
  auto second = tavrendol::doc::json::read_document(*written);
  if (!second) broken("written text does not read back", input, second.error().text());
  if (!(second->content() == first->content())) broken("read back a different document", input, *written);
  if (!(second->allocator() == first->allocator())) broken("read back a different allocator", input, *written);
  auto again = tavrendol::doc::json::document_text(*second);
  if (!again || *again != *written) broken("second writing differs", input, *written);
}

// Values near the bounds that reading puts on grid coordinates and sizes,
// pin slots and fixed-point values, and far beyond them.
constexpr std::int64_t EXTENT = 1048576;
constexpr std::int64_t RANGE = 281474976710656;
constexpr std::int64_t NEAR_BOUNDS[] = {0,          1,          -1,          EXTENT,     EXTENT + 1, -EXTENT,
                                        -EXTENT - 1, RANGE,      RANGE + 1,   -RANGE,     -RANGE - 1, INT32_MAX,
                                        INT32_MIN,  UINT32_MAX, INT64_MAX,   INT64_MIN};

// Strings that read, then strings that do not: a lone byte 255, a character
// cut short, a surrogate, an overlong form, a code point past U+10FFFF.
const std::string_view TEXTS[] = {"",       "fuzz",     std::string_view("a\0\x1F\"", 4), "\xC3\xA9",
                                  "\xFF",   "ab\xC3",   "\xED\xA0\x80",                   "\xC0\xAF",
                                  "\xF4\x90\x80\x80"};

// Random commits from a seed the input gives, over the records of a document.
class Commits {
 public:
  explicit Commits(std::string_view input) : input_(input), rng_(std::hash<std::string_view>{}(input)) {}

  Commit next(const Document& d) {
    std::vector<OpCodes> ops;
    for (std::uint64_t n = 1 + rng_() % 3; n > 0; --n) ops.push_back(one(d));
    return Commit{"fuzz", std::move(ops)};
  }

 private:
  std::int64_t value() {
    if (rng_() % 3 == 0) return static_cast<std::int64_t>(rng_()) >> (rng_() % 48);
    return NEAR_BOUNDS[rng_() % std::size(NEAR_BOUNDS)];
  }
  GridPoint point() { return {static_cast<std::int32_t>(value()), static_cast<std::int32_t>(value())}; }
  GridRect rect() {
    return {point(), {static_cast<std::uint32_t>(value()), static_cast<std::uint32_t>(value())}};
  }
  FracVal frac() { return FracVal{value()}; }
  ScreenRect screen() { return {{frac(), frac()}, {frac(), frac()}}; }
  // Mostly what reads; one time in eight anything at all.
  bool rare() { return rng_() % 8 == 0; }
  // A string of the list, or a few bytes of the input as they are.
  std::string text() {
    if (!input_.empty() && rng_() % 4 == 0) {
      const std::size_t at = rng_() % input_.size();
      return std::string(input_.substr(at, 1 + rng_() % 8));
    }
    return std::string(TEXTS[rare() ? rng_() % std::size(TEXTS) : rng_() % 4]);
  }
  // A case of `cases`, or now and then a number past the last.
  template <class E>
  E which(unsigned cases) {
    return static_cast<E>(rare() ? cases + rng_() % (256 - cases) : rng_() % cases);
  }
  Label label() {
    Label l;
    l.name = text();
    l.side = which<LabelSide>(3);
    l.offset = frac();
    return l;
  }
  Asset asset() {
    const std::string bytes = text();
    auto payload = std::make_shared<const Bytes>(bytes.begin(), bytes.end());
    return Asset(which<Asset::Kind>(2), std::move(payload));
  }

  template <class K>
  std::optional<Id<K>> any(const Document& d) {
    const auto& map = d.records<K>();
    if (map.empty()) return std::nullopt;
    auto it = map.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(rng_() % std::min<std::size_t>(map.size(), 64)));
    return it->first;
  }
  template <class Op>
  OpCodes create(const Document& d, typename Op::Record record) {
    const std::uint32_t id = d.allocator().counter<typename Op::Kind>() + 1;
    return Op{Id<typename Op::Kind>{id}, Create<typename Op::Record>{std::move(record)}};
  }
  template <class Op>
  OpCodes update(Id<typename Op::Kind> id, typename Op::RecordUpdate u) {
    return Op{id, Update<typename Op::RecordUpdate>{std::move(u)}};
  }

  OpCodes one(const Document& d) {
    switch (rng_() % 14) {
      case 0: {
        Block b;
        b.rect = rect();
        b.role = which<Role>(9);
        b.title = label();
        if (rng_() % 2 == 0) b.type_label = label();
        if (rng_() % 2 == 0) b.icon.rect = screen();
        return create<BlockOp>(d, b);
      }
      case 1: {
        Pin p;
        p.name = text();
        if (rng_() % 2 == 0) p.tag = text();
        p.rect = rect();
        p.slot = PinSlot{which<PinSide>(2), static_cast<std::uint32_t>(value())};
        p.dir = which<PinDir>(3);
        return create<PinOp>(d, p);
      }
      case 2: {
        Text t;
        t.text = text();
        t.pos = point();
        if (rng_() % 2 == 0) t.width = rare() ? 0u : static_cast<std::uint32_t>(value());
        return create<TextOp>(d, t);
      }
      case 3: {
        Area a;
        a.rect = rect();
        a.role = which<Role>(9);
        a.title = label();
        return create<AreaOp>(d, a);
      }
      case 4: return create<ImageOp>(d, Image{BlockId{}, {}, screen()});
      case 5:
        if (auto b = any<BlockKind>(d)) return update<BlockOp>(*b, block_update::Rect{rect()});
        break;
      case 6:
        if (auto p = any<PinKind>(d)) {
          return update<PinOp>(*p, pin_update::Slot{PinSlot{which<PinSide>(2), static_cast<std::uint32_t>(value())}});
        }
        break;
      case 7:
        if (auto r = any<RouteKind>(d)) {
          std::vector<Waypoint> bends = d.route(*r)->waypoints;
          bends.push_back(Waypoint{point(), false});
          return update<RouteOp>(*r, route_update::Waypoints{std::move(bends)});
        }
        break;
      case 8:
        if (auto x = any<RouteLabelKind>(d)) return update<RouteLabelOp>(*x, route_label_update::Pos{frac()});
        break;
      case 9:
        if (auto a = any<AreaKind>(d)) return update<AreaOp>(*a, area_update::Title{label_update::Offset{frac()}});
        break;
      case 10:
        if (auto p = any<PinKind>(d)) return update<PinOp>(*p, pin_update::Name{text()});
        break;
      case 11:
        if (auto r = any<RouteKind>(d)) return update<RouteOp>(*r, route_update::Role{which<Role>(9)});
        break;
      case 12: {
        const Asset a = asset();
        return AssetOp{a.hash(), a};
      }
      default: return DocumentUpdate{document_update::SetName{text()}};
    }
    return DocumentUpdate{document_update::SetName{"fuzz"}};
  }

  std::string_view input_;
  std::mt19937_64 rng_;
};

// Whether an operation of the commit changes what the refusal names: the
// record, the document's name or the asset.
bool named_by(const Commit& commit, const EntityRef& holder) {
  for (const OpCodes& op : commit.ops) {
    const bool names = std::visit(
        [&](const auto& o) {
          using Op = std::remove_cvref_t<decltype(o)>;
          if constexpr (std::is_same_v<Op, DocumentUpdate>) {
            return std::holds_alternative<DocumentRef>(holder);
          } else if constexpr (std::is_same_v<Op, AssetOp>) {
            return holder == EntityRef{o.hash};
          } else {
            return holder == EntityRef{o.id};
          }
        },
        op);
    if (names) return true;
  }
  return false;
}

// The kind an asset comes back as from the store: its file's extension
// names it, and the store looks for an SVG file first.
std::optional<Asset::Kind> filed_kind(const Asset& asset) {
  const std::string_view filed = tavrendol::store::assets::extension(asset.kind());
  for (Asset::Kind kind : {Asset::Kind::Svg, Asset::Kind::Png}) {
    if (tavrendol::store::assets::extension(kind) == filed) return kind;
  }
  return std::nullopt;
}

// What the store writes for a revision, read back.
void revisions_read_back(std::string_view input) {
  auto read = tavrendol::doc::json::read_document(input);
  Document d = read ? *std::move(read) : Document();
  Commits commits(input);
  for (int step = 0; step < 4; ++step) {
    const Commit commit = commits.next(d);
    auto next = d.try_apply(commit);
    if (!next) {
      // Every record the document holds reads, so a record the commit left
      // past the extent took a value past it from one of the operations,
      // and whatever holds a value that would not read back was changed by
      // one of them.
      const bool outside = std::holds_alternative<fold_error::RecordOutOfExtent>(next.error().value);
      if (outside && !first_out_of_extent(commit.ops))
        broken("the fold refused a record that reads", input, next.error().message());
      const auto* unreadable = std::get_if<fold_error::UnreadableValue>(&next.error().value);
      if (unreadable && !named_by(commit, unreadable->holder))
        broken("the fold refused what the commit left alone", input, next.error().message());
      continue;
    }
    const Document stored = next->without_assets();
    auto text = tavrendol::doc::json::document_text(stored);
    if (!text) broken("a revision does not write", input, text.error().message());
    auto back = tavrendol::doc::json::read_document(*text);
    if (!back) broken("a folded revision does not read back", input, back.error().text());
    if (!(back->content() == stored.content())) broken("a folded revision reads back different", input, *text);
    for (const auto& [digest, asset] : next->assets()) {
      if (filed_kind(asset) != asset.kind()) broken("an asset is filed as another kind", input, to_string(digest));
    }
    d = *std::move(next);
  }
}

void snapshot(std::string_view input) {
  auto got = tavrendol::doc::json::read_snapshot(input);
  if (!got) placed(got.error(), input);
}

void asset_round_trip(std::string_view input) {
  auto first = tavrendol::doc::json::read_text<tavrendol::doc::Asset, tavrendol::doc::json::AssetReader>(input);
  if (!first) return placed(first.error(), input);
  std::string out;
  tavrendol::doc::json::Writer w(out);
  if (!tavrendol::doc::json::write_asset(w, *first)) return;
  auto second = tavrendol::doc::json::read_text<tavrendol::doc::Asset, tavrendol::doc::json::AssetReader>(out);
  if (!second || !(*second == *first)) broken("asset does not read back", input, out);
}

void base64_canonical(std::string_view input) {
  auto bytes = tavrendol::base::decode(input);
  if (!bytes) {
    if (tavrendol::base::message(bytes.error()).empty()) broken("decode error without text", input, "");
    return;
  }
  if (tavrendol::base::encode(*bytes) != input) broken("accepted text is not canonical", input, "");
}

void utf8_agrees(std::string_view input) {
  const auto checked = tavrendol::base::check(input);
  const auto first = tavrendol::base::first_invalid(input);
  if (checked.has_value() != !first.has_value()) broken("utf-8 checks disagree", input, "");
  if (!checked && checked.error().valid_up_to != *first) broken("utf-8 checks place the fault apart", input, "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  document_round_trip(input);
  revisions_read_back(input);
  snapshot(input);
  asset_round_trip(input);
  base64_canonical(input);
  utf8_agrees(input);
  return 0;
}
