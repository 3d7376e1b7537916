// The document's extent as folding applies it: every record a commit leaves
// is held to the range checks that reading applies, value for value, so that
// whatever folds writes a text that reads back.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "doc/document.hpp"
#include "doc/extent.hpp"
#include "doc/json/block_model.hpp"
#include "doc/json/document.hpp"
#include "doc/json/text.hpp"
#include "doc/readable.hpp"
#include "reading_fixture.hpp"
#include "records_fixture.hpp"

namespace tavrendol::doc::testing {
namespace extent_cases {

namespace fe = fold_error;
using Case = OutOfExtent::Case;

constexpr std::int64_t EXTENT = 1048576;
constexpr std::int64_t RANGE = 281474976710656;

// b1 at the top level with the pins p1 and p2 wired by r1.
Document wired() {
  Content c;
  c.blocks.emplace(BlockId{1}, shared(Block{}));
  c.pins.emplace(PinId{1}, shared(pin_on(1)));
  c.pins.emplace(PinId{2}, shared(pin_on(1)));
  c.routes.emplace(RouteId{1}, shared(wire(1, 1, 2)));
  return Document(std::move(c));
}

std::int32_t i32(std::int64_t v) { return static_cast<std::int32_t>(v); }
std::uint32_t u32(std::int64_t v) { return static_cast<std::uint32_t>(v); }

// One value of one record kind, set to `v` in a record made by creating it
// under the number 5.
struct Field {
  const char* name;
  std::function<OpCodes(std::int64_t)> make;
  EntityRef record;
  std::int64_t last_read;  // the farthest value that reads
  std::int64_t first_refused;
  Case which;
};

std::vector<Field> fields() {
  auto block = [](auto set) {
    return [set](std::int64_t v) { return created<BlockOp>(5, with<Block>([&](Block& b) { set(b, v); })); };
  };
  auto pin = [](auto set) {
    return [set](std::int64_t v) {
      return created<PinOp>(5, with<Pin>([&](Pin& p) {
        p.owner = BlockId{1};
        set(p, v);
      }));
    };
  };
  auto area = [](auto set) {
    return [set](std::int64_t v) { return created<AreaOp>(5, with<Area>([&](Area& a) { set(a, v); })); };
  };
  auto image = [](auto set) {
    return [set](std::int64_t v) { return created<ImageOp>(5, with<Image>([&](Image& i) { set(i, v); })); };
  };
  const EntityRef b5{BlockId{5}}, p5{PinId{5}}, r5{RouteId{5}}, x5{RouteLabelId{5}}, t5{TextId{5}}, a5{AreaId{5}},
      i5{ImageId{5}};
  return {
      {"block corner x", block([](Block& b, std::int64_t v) { b.rect.top_left.x = i32(v); }), b5, EXTENT, EXTENT + 1,
       Case::Coordinate},
      {"block corner y, upwards", block([](Block& b, std::int64_t v) { b.rect.top_left.y = i32(v); }), b5, -EXTENT,
       -EXTENT - 1, Case::Coordinate},
      {"block width", block([](Block& b, std::int64_t v) { b.rect.size.w = u32(v); }), b5, EXTENT, EXTENT + 1,
       Case::Extent},
      {"block height", block([](Block& b, std::int64_t v) { b.rect.size.h = u32(v); }), b5, EXTENT, EXTENT + 1,
       Case::Extent},
      {"block icon left", block([](Block& b, std::int64_t v) { b.icon.rect.top_left.x.raw = v; }), b5, RANGE,
       RANGE + 1, Case::FixedPoint},
      {"block icon height, negative", block([](Block& b, std::int64_t v) { b.icon.rect.size.h.raw = v; }), b5,
       -RANGE, -RANGE - 1, Case::FixedPoint},
      {"block title offset", block([](Block& b, std::int64_t v) { b.title.offset.raw = v; }), b5, RANGE, RANGE + 1,
       Case::FixedPoint},
      {"block type label offset", block([](Block& b, std::int64_t v) { b.type_label.offset.raw = v; }), b5, -RANGE,
       -RANGE - 1, Case::FixedPoint},
      {"pin corner y", pin([](Pin& p, std::int64_t v) { p.rect.top_left.y = i32(v); }), p5, EXTENT, EXTENT + 1,
       Case::Coordinate},
      {"pin width", pin([](Pin& p, std::int64_t v) { p.rect.size.w = u32(v); }), p5, EXTENT, EXTENT + 1,
       Case::Extent},
      {"pin slot", pin([](Pin& p, std::int64_t v) { p.slot = PinSlot{PinSide::East, u32(v)}; }), p5, EXTENT,
       EXTENT + 1, Case::Slot},
      {"route's second bend",
       [](std::int64_t v) {
         Route r = wire(1, 1, 2);
         r.waypoints = {Waypoint{{0, 0}, false}, Waypoint{{i32(v), 3}, true}};
         return created<RouteOp>(5, r);
       },
       r5, -EXTENT, -EXTENT - 1, Case::Coordinate},
      {"route label position",
       [](std::int64_t v) { return created<RouteLabelOp>(5, RouteLabel{RouteId{1}, FracVal{v}}); }, x5, RANGE,
       RANGE + 1, Case::FixedPoint},
      {"text corner x",
       [](std::int64_t v) { return created<TextOp>(5, with<Text>([&](Text& t) { t.pos.x = i32(v); })); }, t5,
       -EXTENT, -EXTENT - 1, Case::Coordinate},
      {"text corner y",
       [](std::int64_t v) { return created<TextOp>(5, with<Text>([&](Text& t) { t.pos.y = i32(v); })); }, t5,
       EXTENT, EXTENT + 1, Case::Coordinate},
      {"area corner x", area([](Area& a, std::int64_t v) { a.rect.top_left.x = i32(v); }), a5, EXTENT, EXTENT + 1,
       Case::Coordinate},
      {"area height", area([](Area& a, std::int64_t v) { a.rect.size.h = u32(v); }), a5, EXTENT, EXTENT + 1,
       Case::Extent},
      {"area title offset", area([](Area& a, std::int64_t v) { a.title.offset.raw = v; }), a5, RANGE, RANGE + 1,
       Case::FixedPoint},
      {"image top", image([](Image& i, std::int64_t v) { i.rect.top_left.y.raw = v; }), i5, -RANGE, -RANGE - 1,
       Case::FixedPoint},
      {"image width", image([](Image& i, std::int64_t v) { i.rect.size.w.raw = v; }), i5, RANGE, RANGE + 1,
       Case::FixedPoint},
  };
}

// At the extent a record folds and reads back; one past it the fold refuses
// it naming the record and the value, and reading refuses the same record
// with the same text.
TEST(Extent, FoldingRefusesEachValueOnePastWhatReadingReads) {
  for (const Field& f : fields()) {
    SCOPED_TRACE(f.name);
    const Document source = wired();

    auto at_edge = source.try_apply(commit_of({f.make(f.last_read)}));
    ASSERT_TRUE(at_edge.has_value()) << at_edge.error().message();
    auto read = read_back(*at_edge);
    ASSERT_TRUE(read.has_value()) << read.error().text();
    EXPECT_EQ(read->content(), at_edge->content());

    const OutOfExtent why{f.which, f.first_refused};
    auto past = source.try_apply(commit_of({f.make(f.first_refused)}));
    ASSERT_FALSE(past.has_value());
    EXPECT_EQ(past.error(), (FoldError{fe::RecordOutOfExtent{f.record, why}}));
    EXPECT_EQ(past.error().message(), to_string(f.record) + " lies outside the document: " + why.message());

    // The same record put in place without folding, as only a bug could.
    auto refused = read_back(Document(unchecked(source, f.make(f.first_refused))));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, why.message());
  }
}

TEST(Extent, DebugFormNamesTheRecordAndTheValue) {
  const FoldError e{fe::RecordOutOfExtent{EntityRef{PinId{3}}, OutOfExtent{Case::Slot, 1048577}}};
  EXPECT_EQ(debug_string(e), "RecordOutOfExtent(p3, Slot(1048577))");
  EXPECT_EQ(e.message(), "pin p3 lies outside the document: pin slot 1048577 is outside the document extent (1048576)");
}

// Reading tests values, not shapes: what it reads, folding takes too; and
// the fold judges each record as the whole commit leaves it.
TEST(Extent, FoldingJudgesValuesAsReadingDoesAndRecordsAsTheCommitLeavesThem) {
  const GridRect far_edge{{i32(EXTENT), i32(-EXTENT)}, {u32(EXTENT), u32(EXTENT)}};
  const GridRect past{{i32(EXTENT + 1), 0}, {1, 1}};
  struct Row {
    const char* what;
    std::vector<OpCodes> ops;
    std::optional<FoldError> error;
  } rows[] = {
      {"a corner at the edge whose far edge lies beyond",
       {created<AreaOp>(5, with<Area>([&](Area& a) { a.rect = far_edge; }))}, std::nullopt},
      {"an update taking a block past the edge",
       {updated<BlockOp>(1, block_update::Rect{past})},
       FoldError{fe::RecordOutOfExtent{EntityRef{BlockId{1}}, OutOfExtent{Case::Coordinate, EXTENT + 1}}}},
      {"a caption moved past the screen range",
       {updated<BlockOp>(1, block_update::Title{label_update::Offset{FracVal{RANGE + 1}}})},
       FoldError{fe::RecordOutOfExtent{EntityRef{BlockId{1}}, OutOfExtent{Case::FixedPoint, RANGE + 1}}}},
      {"a block taken past the edge and back in one commit",
       {updated<BlockOp>(1, block_update::Rect{past}), updated<BlockOp>(1, block_update::Rect{GridRect{}})},
       std::nullopt},
      {"a record made past the edge and deleted again", {created<TextOp>(5, with<Text>([](Text& t) {
                                                            t.pos.y = i32(-EXTENT - 1);
                                                          })),
                                                          deleted<TextOp>(5)},
       std::nullopt},
      {"a record's references before its values",
       {created<PinOp>(5, with<Pin>([&](Pin& p) {
          p.owner = BlockId{9};
          p.rect = past;
        }))},
       FoldError{fe::InvalidPinOwner{PinId{5}, BlockId{9}}}},
      {"records in operation order",
       {created<TextOp>(5, with<Text>([](Text& t) { t.pos.x = i32(EXTENT + 2); })),
        created<AreaOp>(5, with<Area>([&](Area& a) { a.rect = past; }))},
       FoldError{fe::RecordOutOfExtent{EntityRef{TextId{5}}, OutOfExtent{Case::Coordinate, EXTENT + 2}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    expect_refused_or_read_back(wired(), row.ops, row.error);
  }
}

// The operations an edit is about to author, judged before any fold: a
// creation by its record, an update by the value it carries.
TEST(Extent, OperationsAreJudgedByTheRecordOrValueTheyCarry) {
  const GridRect past{{0, i32(-EXTENT - 1)}, {1, 1}};
  struct Row {
    const char* what;
    std::vector<OpCodes> ops;
    std::optional<fe::RecordOutOfExtent> found;
  } rows[] = {
      {"nothing past the edge", {created<BlockOp>(5, Block{}), updated<PinOp>(1, pin_update::Name{"n"})},
       std::nullopt},
      {"the first record past it",
       {created<BlockOp>(5, Block{}), created<AreaOp>(2, with<Area>([&](Area& a) { a.rect = past; })),
        created<BlockOp>(6, with<Block>([&](Block& b) { b.rect = past; }))},
       fe::RecordOutOfExtent{EntityRef{AreaId{2}}, OutOfExtent{Case::Coordinate, -EXTENT - 1}}},
      {"an update's waypoints",
       {updated<RouteOp>(1, route_update::Waypoints{{Waypoint{{3, i32(EXTENT + 9)}, false}}})},
       fe::RecordOutOfExtent{EntityRef{RouteId{1}}, OutOfExtent{Case::Coordinate, EXTENT + 9}}},
      {"an update's caption offset",
       {updated<AreaOp>(4, area_update::Title{label_update::Offset{FracVal{-RANGE - 1}}})},
       fe::RecordOutOfExtent{EntityRef{AreaId{4}}, OutOfExtent{Case::FixedPoint, -RANGE - 1}}},
      {"deletions and the document's name carry nothing", {deleted<BlockOp>(1), set_name("far")}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(first_out_of_extent(row.ops), row.found);
  }
}

// Random values drawn near every bound, in random records and updates, with
// now and then a string that is not UTF-8, a number past an enumeration's
// last case or a text box's width of 0: a record folds exactly when its text
// reads (reading and the fold naming the same value past the extent), and
// then the folded document's text reads back to the document folded.
TEST(Extent, RandomCommitsFoldExactlyWhenTheirRecordsReadAndReadBackEqual) {
  const std::int64_t near[] = {0,          1,          -1,         EXTENT,      EXTENT + 1,  -EXTENT,
                               -EXTENT - 1, 2 * EXTENT, RANGE,      RANGE + 1,   -RANGE,      -RANGE - 1,
                               INT32_MAX,   INT32_MIN,  UINT32_MAX, INT64_MAX,   INT64_MIN};
  // Strings that read, then strings that do not: a lone byte 255, a
  // character cut short, a surrogate, an overlong form, a code point past
  // U+10FFFF, a continuation byte alone.
  const std::string texts[] = {"",
                               "in",
                               std::string("a\0b\x01\"\\", 6),
                               "\xC3\xA9t\xC3\xA9",
                               "\xF0\x9F\x98\x80",
                               "\xFF",
                               "ab\xC3",
                               "\xED\xA0\x80",
                               "\xC0\xAF",
                               "\xF4\x90\x80\x80",
                               "x\x80"};
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    auto value = [&]() -> std::int64_t {
      if (rng() % 4 == 0) return static_cast<std::int64_t>(rng()) >> (rng() % 40);
      return near[rng() % std::size(near)];
    };
    auto point = [&] { return GridPoint{i32(value()), i32(value())}; };
    auto rect = [&] { return GridRect{point(), GridSize{u32(value()), u32(value())}}; };
    auto frac = [&] { return FracVal{value()}; };
    auto screen = [&] { return ScreenRect{{frac(), frac()}, {frac(), frac()}}; };
    // Mostly what reads; one time in eight something that does not.
    auto rare = [&] { return rng() % 8 == 0; };
    auto text = [&] { return texts[rare() ? rng() % std::size(texts) : rng() % 5]; };
    auto number = [&](std::uint64_t cases) { return rare() ? cases + rng() % (256 - cases) : rng() % cases; };
    auto role = [&] { return static_cast<Role>(number(9)); };
    auto label = [&] {
      Label l;
      l.name = text();
      l.side = static_cast<LabelSide>(number(3));
      l.offset = frac();
      return l;
    };

    Document d = wired();
    int folded = 0, outside = 0, unreadable = 0;
    for (int step = 0; step < 300; ++step) {
      SCOPED_TRACE(::testing::Message() << "step " << step);
      const std::uint32_t id = 10 + static_cast<std::uint32_t>(step);
      OpCodes op;
      // The text of the record (or of a document of the name alone) and
      // whether reading refuses it, and why the rule refuses it.
      std::string read;
      std::optional<Refused> expected;
      auto judge = [&]<class R>(const R& record) {
        auto got = json::read_text<R>(json::to_text(record));
        read = got ? std::string() : got.error().message;
        expected = first_refused(record);
      };
      switch (rng() % 9) {
        case 0: {
          Block b;
          b.rect = rect();
          b.role = role();
          b.icon.rect = screen();
          b.title = label();
          b.type_label = label();
          judge(b);
          op = created<BlockOp>(id, b);
          break;
        }
        case 1: {
          Pin p = pin_on(1);
          p.name = text();
          p.type_name = text();
          p.tag = text();
          p.rect = rect();
          p.slot = PinSlot{static_cast<PinSide>(number(2)), u32(value())};
          p.dir = static_cast<PinDir>(number(3));
          p.port_accent = role();
          judge(p);
          op = created<PinOp>(id, p);
          break;
        }
        case 2: {
          Route r = wire(1, 1, 2);
          r.name = text();
          r.role = role();
          for (std::uint64_t n = rng() % 4; n > 0; --n) r.waypoints.push_back(Waypoint{point(), n % 2 == 0});
          judge(r);
          op = created<RouteOp>(id, r);
          break;
        }
        case 3: {
          const RouteLabel x{RouteId{1}, frac()};
          judge(x);
          op = created<RouteLabelOp>(id, x);
          break;
        }
        case 4: {
          Text t;
          t.text = text();
          t.pos = point();
          t.role = role();
          if (rng() % 2 == 0) t.width = static_cast<std::uint32_t>(rare() ? 0 : 1 + rng() % 80);
          judge(t);
          op = created<TextOp>(id, t);
          break;
        }
        case 5: {
          Area a;
          a.rect = rect();
          a.role = role();
          a.title = label();
          judge(a);
          op = created<AreaOp>(id, a);
          break;
        }
        case 6: {
          const Image i{BlockId{1}, {}, screen()};
          judge(i);
          op = created<ImageOp>(id, i);
          break;
        }
        case 7: {
          // The document renamed: judged as a document of the name alone.
          const std::string name = text();
          Content c;
          c.title_block.name = name;
          auto got = json::read_document(*json::document_text(Document(std::move(c))));
          read = got ? std::string() : got.error().message;
          if (std::optional<Unreadable> bad = unreadable_name(name)) expected = *std::move(bad);
          op = set_name(name);
          break;
        }
        default: {
          // The wire's block moved: judged as the record it leaves.
          Block b = *d.block(BlockId{1});
          const BlockUpdate u = block_update::Rect{rect()};
          doc::apply(b, u);
          judge(b);
          op = updated<BlockOp>(1, u);
          break;
        }
      }
      // Reading and the rule agree on the record; past the extent, they
      // name the same value with the same text.
      if (!expected) {
        EXPECT_EQ(read, "");
      } else if (const auto* out = std::get_if<OutOfExtent>(&*expected)) {
        EXPECT_EQ(read, out->message());
      } else {
        EXPECT_NE(read, "") << std::get<Unreadable>(*expected).message();
      }

      auto next = d.try_apply(commit_of({op}));
      if (expected) {
        ASSERT_FALSE(next.has_value());
        if (const auto* out = std::get_if<OutOfExtent>(&*expected)) {
          ++outside;
          const auto* why = std::get_if<fe::RecordOutOfExtent>(&next.error().value);
          ASSERT_NE(why, nullptr) << next.error().message();
          EXPECT_EQ(why->why, *out);
        } else {
          ++unreadable;
          const auto* why = std::get_if<fe::UnreadableValue>(&next.error().value);
          ASSERT_NE(why, nullptr) << next.error().message();
          EXPECT_EQ(why->why, std::get<Unreadable>(*expected));
        }
        continue;
      }
      ++folded;
      ASSERT_TRUE(next.has_value()) << next.error().message();
      auto back = read_back(*next);
      ASSERT_TRUE(back.has_value()) << back.error().text();
      ASSERT_EQ(back->content(), next->content());
      d = *std::move(next);
    }
    EXPECT_GT(folded, 20);
    EXPECT_GT(outside, 20);
    EXPECT_GT(unreadable, 8);
  }
}

}  // namespace extent_cases
}  // namespace tavrendol::doc::testing
