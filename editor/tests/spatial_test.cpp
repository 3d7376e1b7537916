// The spatial index: rectangle queries (touching, swapped corners, NaN), what
// a drawing's scope puts into it, and the session cache's reuse and rebuilds.

#include "editor/widget/spatial.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "editor/render/bounds.hpp"
#include "editor/tests/records.hpp"
#include "editor/tests/scope_fixture.hpp"

namespace tavrendol::editor::widget {
namespace spatial_cases {

using namespace doc::testing;
using doc::PinSide;
using geom::Rect;
using model::ShapeKind;
using testing::grid_rect;

// NaN and infinity build degenerate queries and entries to probe how the index treats them.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// Turns a kind into the plain number an Entry stores.
constexpr std::uint32_t kind(ShapeKind k) { return static_cast<std::uint32_t>(k); }

// Results sorted by (kind, id), since the tree answers in its own order.
std::vector<model::Entry> sorted(std::vector<model::Entry> v) {
  // The comparator uses only the target, so entries that share a target keep no set order among
  // themselves.
  std::sort(v.begin(), v.end(), [](const model::Entry& a, const model::Entry& b) { return target(a) < target(b); });
  return v;
}

// Reduces entries to their sorted target keys, to compare which shapes are present without
// comparing boxes.
std::vector<std::uint64_t> targets(std::vector<model::Entry> v) {
  std::vector<std::uint64_t> out;
  for (const model::Entry& e : v) out.push_back(target(e));
  std::sort(out.begin(), out.end());
  return out;
}

// Sorts plain target lists so they can be compared with targets().
std::vector<std::uint64_t> sorted(std::vector<std::uint64_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// --- queries ------------------------------------------------------------------------------------

TEST(SpatialQuery, RectanglesMeetInclusivelyWhateverTheCornerOrder) {
  // a and b share a row 10 px apart. c lies below them across both, with the route kind.
  const model::Entry a{0, 1, {0.0f, 0.0f}, {10.0f, 10.0f}};
  const model::Entry b{1, 2, {20.0f, 0.0f}, {30.0f, 10.0f}};
  const model::Entry c{model::ROUTE_KIND, 3, {0.0f, 20.0f}, {30.0f, 25.0f}};
  const SpatialIndex index(std::vector<model::Entry>{a, b, c});
  EXPECT_EQ(index.size(), 3u);
  struct Case {
    const char* what;
    Rect query;
    std::vector<model::Entry> expected;
  };
  // Edges count as meeting. Query corners are ordered per axis before testing, and a NaN corner
  // matches no entry.
  const Case cases[] = {
      {"touching a's right edge", {{10.0f, 5.0f}, {15.0f, 6.0f}}, {a}},
      {"a point on a shared corner line", {{10.0f, 10.0f}, {10.0f, 10.0f}}, {a}},
      {"between a and b", {{10.5f, 0.0f}, {19.5f, 19.5f}}, {}},
      {"touching b's corner and c's top", {{15.0f, 10.0f}, {20.0f, 20.0f}}, {b, c}},
      {"corners swapped", {{20.0f, 20.0f}, {15.0f, 10.0f}}, {b, c}},
      {"x corners only swapped", {{20.0f, 10.0f}, {15.0f, 20.0f}}, {b, c}},
      {"everything", {{-1e30f, -1e30f}, {1e30f, 1e30f}}, {a, b, c}},
      {"infinite query", {{-INF, -INF}, {INF, INF}}, {a, b, c}},
      {"a NaN corner meets nothing", {{NaN, 0.0f}, {100.0f, 100.0f}}, {}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(sorted(in_rect(index, k.query)), sorted(k.expected)) << k.what;
  }
}

// A default-built index and one built from an empty list both answer empty, even for an infinite
// query.
TEST(SpatialQuery, EmptyIndexNaNEntriesAndInfiniteEntries) {
  const SpatialIndex empty;
  EXPECT_TRUE(in_rect(empty, {{-INF, -INF}, {INF, INF}}).empty());
  EXPECT_TRUE(in_rect(SpatialIndex(std::vector<model::Entry>{}), {{0, 0}, {1, 1}}).empty());

  // A NaN entry is left out; an infinite one is kept at the largest float;
  // swapped entry corners are taken per axis.
  const SpatialIndex index(std::vector<model::Entry>{
      model::Entry{0, 1, {NaN, 0.0f}, {10.0f, 10.0f}},
      model::Entry{0, 2, {0.0f, 0.0f}, {INF, 10.0f}},
      model::Entry{0, 3, {10.0f, 10.0f}, {0.0f, 0.0f}},
  });
  // Only the NaN entry is dropped, so two of the three remain.
  EXPECT_EQ(index.size(), 2u);
  const float big = std::numeric_limits<float>::max();
  // Entry 2's infinite max comes back as the largest float. Entry 3's swapped corners come back as
  // (0, 0)–(10, 10).
  EXPECT_EQ(sorted(in_rect(index, {{5.0f, 5.0f}, {6.0f, 6.0f}})),
            (std::vector<model::Entry>{model::Entry{0, 2, {0.0f, 0.0f}, {big, 10.0f}}, model::Entry{0, 3, {0.0f, 0.0f}, {10.0f, 10.0f}}}));
  // A point at x = 1e38 still hits entry 2, because its clamped max is larger.
  EXPECT_EQ(targets(in_rect(index, {{1e38f, 5.0f}, {1e38f, 5.0f}})), (std::vector<std::uint64_t>{model::target(0, 2)}));
}

// Boxes are scattered by modular steps, and some have zero width or height. For example, i = 20
// gives x = 740 mod 613 = 127, y = 1820 mod 577 = 89, width 7 and height 0.
TEST(SpatialQuery, ManyEntriesAgreeWithAScan) {
  std::vector<model::Entry> entries;
  for (std::uint32_t i = 0; i < 2000; ++i) {
    const float x = static_cast<float>((i * 37) % 613), y = static_cast<float>((i * 91) % 577);
    entries.push_back(model::Entry{i % 7, i, {x, y}, {x + static_cast<float>(i % 13), y + static_cast<float>(i % 5)}});
  }
  const SpatialIndex index(entries);
  // The queries are a single point, a tall strip, a small box and a box that only reaches the
  // origin from negative coordinates.
  const Rect queries[] = {{{100, 100}, {100, 100}}, {{0, 0}, {50, 600}}, {{300, 200}, {310, 260}}, {{-5, -5}, {0, 0}}};
  for (const Rect& q : queries) {
    std::vector<model::Entry> scan;
    for (const model::Entry& e : entries) {
      // The brute-force scan uses the same inclusive overlap the index must honour.
      if (e.max.x >= q.min.x && q.max.x >= e.min.x && e.max.y >= q.min.y && q.max.y >= e.min.y) scan.push_back(e);
    }
    EXPECT_EQ(sorted(in_rect(index, q)), sorted(scan));
  }
}

// --- building from a drawing --------------------------------------------------------------------

// At the top level: b1 (with an icon that names an asset) and b2 (with an
// all-zero icon digest), p1 on b1's east side wired to p2 on b2's west side
// by r1, the top-level pin p3 (a port), text t1, area a1, image i1. Inside
// b1: block b4 and text t2.
Content sample() {
  // b1, b2 and b4 are 6, 6 and 4 grid units square. b4 nests in b1 through its parent and so is
  // absent at the top level.
  Content c;
  Block b1 = testing::block_at(grid_rect(0, 0, 6, 6));
  // A non-zero byte makes b1's icon name an asset. b2 keeps the all-zero digest and so gives no
  // icon entry.
  b1.icon.asset.bytes[0] = 7;
  // This screen rectangle is (15, 15)–(45, 45), the box the test rebuilds as an Artwork.
  b1.icon.rect = testing::screen_rect(15.0, 15.0, 30.0, 30.0);
  c.blocks.emplace(BlockId{1}, shared(b1));
  Block b2 = testing::block_at(grid_rect(20, 0, 6, 6));
  b2.title.name = "adder";
  c.blocks.emplace(BlockId{2}, shared(b2));
  Block b4 = testing::block_at(grid_rect(2, 2, 4, 4));
  b4.parent = BlockId{1};
  c.blocks.emplace(BlockId{4}, shared(b4));
  c.pins.emplace(PinId{1}, shared(testing::pin_of(1, PinSide::East, 0, "out")));
  c.pins.emplace(PinId{2}, shared(testing::pin_of(2, PinSide::West, 0, "in")));
  // p3 is made without an owning block and with its own rectangle, which is what makes it a port.
  Pin p3 = testing::pin_on(PinSide::West, 0, "port");
  p3.rect = grid_rect(0, 20, 4, 2);
  c.pins.emplace(PinId{3}, shared(p3));
  c.routes.emplace(RouteId{1}, shared(testing::route_between(1, 2)));
  const Text t1 = testing::text_at({0, 30}, "note");
  c.texts.emplace(TextId{1}, shared(t1));
  // t2 is a copy of t1 moved inside b1, so only one text appears at each level.
  Text t2 = t1;
  t2.owner = BlockId{1};
  c.texts.emplace(TextId{2}, shared(t2));
  c.areas.emplace(AreaId{1}, shared(testing::area_at(grid_rect(30, 30, 5, 5))));
  c.images.emplace(ImageId{1}, shared(testing::image_at(testing::screen_rect(600.0, 0.0, 40.0, 40.0))));
  return c;
}

// Presents the sample document, supplying the head value, its index, the presentation and the
// gesture the drawing needs.
struct Session : testing::Presented {
  Session() : Presented(Document(sample())) {}
};

// An infinite query returns every entry, sorted for comparison.
std::vector<model::Entry> every(const SpatialIndex& index) { return sorted(in_rect(index, {{-INF, -INF}, {INF, INF}})); }

// The expected entries are derived from the drawing itself: each shape and area widened by
// shape_bounds_at, plus b1's icon and the wire r1.
TEST(SpatialBuild, ShapesAreasIconsAndRoutesOfTheScope) {
  Session s;
  const std::vector<BlockId> top;
  std::vector<model::Entry> expected;
  std::vector<model::Entry> entries;
  {
    // The drawing lives only inside this block, and only the two entry lists leave it.
    const auto d = drawing::Drawing::make(s.head, s.index, top, s.presentation, s.gesture);
    const SpatialIndex index = SpatialIndex::from_drawing(d);
    entries = every(index);
    // Each box is the shape's rectangle widened for its captions.
    d.shapes([&](model::ShapeId id, const model::ShapeRef& ref) {
      const Rect r = render::shape_bounds_at(ref, ref.gui_rect());
      expected.push_back(model::Entry{kind(id.kind), id.id, r.min, r.max});
    });
    d.areas([&](model::ShapeId id, const model::ShapeRef& ref) {
      const Rect r = render::shape_bounds_at(ref, ref.gui_rect());
      expected.push_back(model::Entry{kind(id.kind), id.id, r.min, r.max});
    });
    const model::ShapeRef icon{model::Artwork{{{15.0f, 15.0f}, {45.0f, 45.0f}}, nullptr}};
    const Rect ir = render::shape_bounds_at(icon, icon.gui_rect());
    expected.push_back(model::Entry{kind(ShapeKind::Icon), 1, ir.min, ir.max});
    // A wire is indexed through its laid course. Without geometry in the presentation there is
    // nothing to box.
    const auto* geometry = s.presentation.route_geometry.find(RouteId{1});
    ASSERT_NE(geometry, nullptr);
    const Rect rr = render::route_bounds(*d.find_wire(RouteId{1}), *geometry);
    expected.push_back(model::Entry{model::ROUTE_KIND, 1, rr.min, rr.max});
  }
  EXPECT_EQ(entries, sorted(expected));
  // b1 gives its body and its icon under one id; b2's zero digest names no
  // icon; nothing from inside b1.
  EXPECT_EQ(targets(entries),
            sorted({model::target(kind(ShapeKind::Block), 1), model::target(kind(ShapeKind::Port), 3),
                    model::target(kind(ShapeKind::Text), 1), model::target(kind(ShapeKind::Area), 1),
                    model::target(kind(ShapeKind::Image), 1), model::target(kind(ShapeKind::Icon), 1), model::target(model::ROUTE_KIND, 1),
                    model::target(kind(ShapeKind::Block), 2)}));
}

// Nothing is owned by b4, so its scope indexes nothing at all.
TEST(SpatialBuild, RoutesWithoutCourseAndEmptyScopesIndexNothing) {
  Session s;
  const std::vector<BlockId> inner{BlockId{4}};
  const auto d = drawing::Drawing::make(s.head, s.index, inner, s.presentation, s.gesture);
  const SpatialIndex index = SpatialIndex::from_drawing(d);
  EXPECT_TRUE(index.empty());
  EXPECT_TRUE(in_rect(index, {{-INF, -INF}, {INF, INF}}).empty());
}

// --- the cache ----------------------------------------------------------------------------------

struct SpanCount {
  // Declared before scoped, so the sink is built before it is installed and outlives it.
  base::CaptureSink sink;
  base::ScopedSink scoped{sink};
  // Counts fresh builds of the index. Each build opens one span with this message under
  // SPATIAL_TARGET.
  int builds() const {
    int n = 0;
    for (const auto& l : sink.lines()) n += l.is_span && l.message == "enter spatial_index" && l.target == SPATIAL_TARGET;
    return n;
  }
};

// The cache is keyed by the open scope and the document's stamp. Any change to either rebuilds,
// while an identical second call returns the same object.
TEST(SpatialCache, ReusedUntilTheScopeOrTheDocumentValueChanges) {
  Session s;
  SpanCount spans;
  CachedIndex cache;
  const std::vector<BlockId> top, into_b1{BlockId{1}};

  // The first request builds once.
  const SpatialIndex* first = &cache.get(s.index, s.head, top, s.presentation);
  EXPECT_EQ(spans.builds(), 1);
  EXPECT_EQ(&cache.get(s.index, s.head, top, s.presentation), first);
  EXPECT_EQ(spans.builds(), 1) << "a second frame over the same document and scope";
  // The top level is recorded as no scope. Inside b1 it is BlockId 1.
  EXPECT_EQ(cache.scope, std::nullopt);
  EXPECT_EQ(cache.stamp, s.head.stamp());

  // Opening b1 and going back up rebuild twice.
  const SpatialIndex& inside = cache.get(s.index, s.head, into_b1, s.presentation);
  EXPECT_EQ(spans.builds(), 2);
  EXPECT_EQ(cache.scope, std::optional<BlockId>(BlockId{1}));
  // Inside b1 the index holds b4, t2 and p1, which is listed there as a port.
  EXPECT_EQ(targets(in_rect(inside, {{-INF, -INF}, {INF, INF}})),
            sorted({model::target(kind(ShapeKind::Block), 4), model::target(kind(ShapeKind::Text), 2),
                    model::target(kind(ShapeKind::Port), 1)}));
  // The cache keeps a single scope, so returning to the top is a third build.
  cache.get(s.index, s.head, top, s.presentation);
  EXPECT_EQ(spans.builds(), 3);

  // The same content as a new document value: rebuilt, though nothing moved.
  const Document again{sample()};
  // Entries are copied before the call, since the cached index is about to be replaced.
  const std::vector<model::Entry> before = every(*cache.index);
  const SpatialIndex& after = cache.get(s.index, again, top, s.presentation);
  EXPECT_EQ(spans.builds(), 4);
  EXPECT_EQ(cache.stamp, again.stamp());
  // Passing a new document value also brings the session's document index up to that stamp.
  EXPECT_EQ(s.index.stamp, std::optional(again.stamp())) << "the session's index follows the document";
  EXPECT_EQ(every(after), before);
}

// The cache against an index built afresh, after each of a run of random
// steps: commits that move, retitle, add and delete blocks, add, rename,
// move and delete pins, add, rename, bend and delete wires and their labels,
// edit text boxes, areas and images; undo to an earlier value; the same
// records under a new value; courses laid elsewhere or dropped; text boxes
// measured anew; an icon's payload added; trips into b1 and back. Most
// steps are followed rather than built anew, which the span counts show.
TEST(SpatialCache, FollowedIndexAgreesWithAFreshBuildAfterRandomEdits) {
  using doc::RouteLabel;
  // Totals are summed over every seed, and the ratio is checked only at the end.
  int followed = 0, built = 0;
  // Twelve fixed seeds keep the 60-step runs repeatable.
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    auto coin = [&] { return rng() % 2 == 0; };
    Session s;
    SpanCount spans;
    CachedIndex cache;
    const std::vector<BlockId> top, into_b1{BlockId{1}};
    std::vector<BlockId> path = top;
    // History starts from the opening value so an undo can return all the way.
    std::vector<Document> history{s.head};
    // New records start at id 100, well clear of the sample's small ids.
    std::uint32_t next_id = 100;
    for (int step = 0; step < 60; ++step) {
      std::string what;
      std::vector<doc::OpCodes> ops;
      const Document& head = s.head;
      // Identifiers present now, of one kind.
      auto ids = [&]<class Map>(const Map& map) {
        std::vector<std::uint32_t> out;
        map.for_each([&](auto id, const auto&) { out.push_back(id.value); });
        return out;
      };
      // One of them; an identifier no record has when there are none.
      auto any = [&](const std::vector<std::uint32_t>& v) { return v.empty() ? 999u : v[pick(v.size())]; };
      const auto blocks = ids(head.blocks()), pins = ids(head.pins()), routes = ids(head.routes());
      const auto labels = ids(head.route_labels()), texts = ids(head.texts());
      // Owner 0 is the top level, and 1 is inside b1.
      const std::uint32_t owner = coin() ? 0u : 1u;  // the top level or inside b1
      const auto x = static_cast<std::int32_t>(pick(40)), y = static_cast<std::int32_t>(pick(40));
      // Cases 0–15 are listed, and 16 falls to default.
      switch (pick(17)) {
        case 0:
          what = "rename";
          ops.push_back(set_name("n" + std::to_string(step)));
          break;
        case 1:
          what = "move a block";
          // A missing id (999) can reach here. Such a commit may be refused and then the step is
          // skipped below.
          ops.push_back(updated<doc::BlockOp>(any(blocks), doc::block_update::Rect{grid_rect(x, y, 3 + pick(6), 3 + pick(6))}));
          break;
        case 2:
          what = "retitle a block";
          ops.push_back(updated<doc::BlockOp>(
              any(blocks), doc::block_update::Title{doc::label_update::Name{std::string(pick(30), 'w')}}));
          break;
        case 3: {
          what = "add a block";
          Block b = testing::block_at(grid_rect(x, y, 4, 4));
          b.parent = BlockId{owner};
          b.title.name = "new";
          ops.push_back(created<doc::BlockOp>(next_id++, b));
          break;
        }
        case 4:
          what = "delete a block";
          ops.push_back(deleted<doc::BlockOp>(any(blocks)));
          break;
        case 5: {
          what = "add a pin or a port";
          Pin p = testing::pin_of(any(blocks), coin() ? PinSide::East : PinSide::West, static_cast<std::uint32_t>(pick(4)),
                                  "p" + std::to_string(step));
          if (coin()) {
            p.owner = BlockId{owner};
            p.rect = grid_rect(x, y, 4, 2);
          }
          ops.push_back(created<doc::PinOp>(next_id++, p));
          break;
        }
        case 6:
          what = "rename a pin";
          ops.push_back(updated<doc::PinOp>(any(pins), doc::pin_update::Name{std::string(pick(20), 'q')}));
          break;
        case 7:
          what = "a pin to another owner";
          ops.push_back(updated<doc::PinOp>(any(pins), doc::pin_update::Owner{BlockId{coin() ? 0u : any(blocks)}}));
          break;
        case 8:
          what = "delete a pin";
          ops.push_back(deleted<doc::PinOp>(any(pins)));
          break;
        case 9: {
          what = "add a wire";
          Route r = testing::route_between(any(pins), any(pins), coin() ? "bus" : "");
          r.owner = BlockId{owner};
          ops.push_back(created<doc::RouteOp>(next_id++, r));
          break;
        }
        case 10:
          // With no wires the whole step is skipped, including the comparison.
          if (routes.empty()) continue;
          what = "rename or bend a wire";
          if (coin()) {
            ops.push_back(updated<doc::RouteOp>(any(routes), doc::route_update::Name{std::string(pick(12), 'n')}));
          } else {
            ops.push_back(updated<doc::RouteOp>(
                any(routes), doc::route_update::Waypoints{{doc::Waypoint{{x, y}, true}}}));
          }
          break;
        case 11:
          if (routes.empty()) continue;
          what = "label a wire, or take a label off";
          if (!labels.empty() && coin()) {
            ops.push_back(deleted<doc::RouteLabelOp>(any(labels)));
          } else {
            ops.push_back(created<doc::RouteLabelOp>(next_id++, RouteLabel{RouteId{any(routes)}, testing::px(10.0)}));
          }
          break;
        case 12:
          if (routes.empty()) continue;
          what = "delete a wire";
          ops.push_back(deleted<doc::RouteOp>(any(routes)));
          break;
        case 13:
          what = "edit a text, an area or an image";
          if (coin()) {
            ops.push_back(updated<doc::TextOp>(any(texts), doc::text_update::Text{std::string(1 + pick(12), 'x')}));
          } else if (coin()) {
            // The sample's area 1 and image 1 are never deleted by any step, so these updates
            // always have a target.
            ops.push_back(updated<doc::AreaOp>(1, doc::area_update::Rect{grid_rect(x, y, 5, 5)}));
          } else {
            ops.push_back(updated<doc::ImageOp>(1, doc::image_update::Rect{testing::screen_rect(x * 15.0, y * 15.0, 40.0, 40.0)}));
          }
          break;
        case 14: {
          // "same records, new value" rewraps the current head under a fresh value. An undo
          // restores the chosen history entry; both keep the head's revision and allocator.
          const std::size_t back = pick(history.size());
          what = coin() ? "same records, new value" : "undo " + std::to_string(history.size() - back) + " steps";
          const Document& to = what[0] == 's' ? s.head : history[back];
          s.head = Document::restored(to, s.head.rev(), s.head.allocator());
          break;
        }
        // The presentation edits here are made without a commit, so the document value stays the
        // same.
        case 15: {
          // The presentation comes up to the head first, as a frame does.
          const doc::DocIndex::View v = s.index.view(s.head);
          (void)drawing::DrawingView::make(v.document, v.index, path, s.presentation);
          const RouteId r{any(routes)};
          if (coin()) {
            what = "a course laid elsewhere";
            s.presentation.route_geometry.set(r, testing::course({{x, y}, {x + 7, y}, {x + 7, y + 1}}));
          } else if (coin()) {
            what = "a course dropped";
            s.presentation.route_geometry.erase(r);
          } else {
            what = "a text measured";
            const TextId t{any(texts)};
            // The chosen text may have been deleted, or the id may be missing (999); then the step
            // does nothing.
            if (s.head.text(t) == nullptr) continue;
            s.presentation.text_extents.set(t, *s.head.text(t),
                                            geom::GridSize{1 + static_cast<std::uint32_t>(pick(20)), 1 + static_cast<std::uint32_t>(pick(4))});
          }
          break;
        }
        default:
          // Toggles between the top level and b1. The next check then asks the cache for the other
          // scope.
          if (coin()) {
            what = "into b1 or back";
            path = path.empty() ? into_b1 : top;
          } else {
            what = "an icon's payload";
            ops.push_back(add_asset(doc::testing::svg_asset("<svg>" + std::to_string(step) + "</svg>")));
          }
          break;
      }
      // Only commits change the head, and each accepted one is added to the history for later
      // undos.
      if (!ops.empty()) {
        auto next = s.head.try_apply(commit_of(std::move(ops)));
        if (!next) continue;  // refused (a dangling reference): nothing happened
        s.head = std::move(*next);
        history.push_back(s.head);
      }
      // The index is kept for one document value and scope, whatever the
      // presentation lays meanwhile; the next value catches up with it.
      if (what.starts_with("a course") || what == "a text measured") continue;
      // Whatever the cache followed or rebuilt must list the same entries as a build made afresh
      // from the same drawing.
      const std::vector<model::Entry> cached = every(cache.get(s.index, s.head, path, s.presentation));
      const auto d = drawing::DrawingView::make(s.head, s.index, path, s.presentation);
      ASSERT_EQ(cached, every(SpatialIndex::from_drawing(d))) << "seed " << seed << " step " << step << ": " << what;
      // Queries find the same entries through the followed tree.
      const Rect q{{x * 15.0f, y * 15.0f}, {x * 15.0f + 200.0f, y * 15.0f + 150.0f}};
      // Queries are compared too, so the tree's internal boxes must be correct, not only its list
      // of entries.
      ASSERT_EQ(sorted(in_rect(*cache.index, q)), sorted(in_rect(SpatialIndex::from_drawing(d), q)))
          << "seed " << seed << " step " << step << ": " << what;
    }
    // Follows and builds are counted from each seed's own sink, which goes away with the seed's
    // scope.
    for (const auto& l : spans.sink.lines()) {
      if (!l.is_span || l.target != SPATIAL_TARGET) continue;
      followed += l.message == "enter spatial_follow";
      built += l.message == "enter spatial_index";
    }
  }
  // Following must clearly outnumber rebuilding: more than twice the builds across all seeds.
  EXPECT_GT(followed, 2 * built);
}

}  // namespace
}  // namespace tavrendol::editor::widget
