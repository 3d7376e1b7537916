// What an export will write, known before it draws: the weight of a text's
// glyphs and of a scope's SVG must bound what the renderer writes for them,
// grow with everything the scope draws (a route's name at every label, each
// copy of a picture), and refuse an export past its budget before a single
// text is laid out. A grid of adders stays within the budget.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "doc/tests/records_fixture.hpp"
#include "editor/model/path.hpp"
#include "editor/present/presentation.hpp"
#include "export/pdf/export.hpp"
#include "export/svg/budget.hpp"
#include "export/svg/glyphs.hpp"
#include "export/svg/level.hpp"
#include "export/svg/level_weight.hpp"
#include "export/svg/renderer.hpp"
#include "editor/widget/hatching.hpp"
#include "export/tests/svg_fakes.hpp"
#include "paint/theme.hpp"
#include "text/outline.hpp"
#include "text/shaper.hpp"

namespace tavrendol::export_::svg {
namespace level_weight_cases {

using doc::BlockId;
using doc::Content;
using doc::DocIndex;
using doc::Document;
using paint::FaceIndex;

constexpr FaceIndex FACES[] = {FaceIndex::Roboto, FaceIndex::Forum, FaceIndex::Iosevka, FaceIndex::Excalifont};

using doc::testing::shared;

std::string repeated(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

// Places on the canvas where glyphs are written with long numbers: whole and
// fractional, negative, and at the document's far reaches.
constexpr geom::Pos2 PLACES[] = {{0.0f, 0.0f}, {1234.5f, 678.25f}, {-15000.75f, 98765.125f}, {1.5e7f, -1.5e7f}};

// For each face, every glyph index the outline table reports is written at each place in PLACES
// and at three sizes, and the fixed per-path overhead weight::GLYPH_PATH plus the written path
// data must stay within GlyphWeights::of_outline. ASSERT_LE ends the test at the first glyph that
// breaks this, so one faulty weight reports once rather than across thousands of glyphs.
TEST(GlyphWeight, EveryGlyphsPathIsWithinItsWeight) {
  for (const FaceIndex face : FACES) {
    const text::Outlines outlines(face);
    const float upem = outlines.metrics().units_per_em;
    for (std::size_t g = 0; g < outlines.glyph_count(); ++g) {
      // The loop index is cast to the 16-bit glyph id the table takes, and the outline it returns
      // is dereferenced without a check.
      const text::Path& path = *outlines.outline(static_cast<std::uint16_t>(g));
      const std::size_t weight = GlyphWeights::of_outline(path);
      // An empty outline writes no path at all, so its weight must be exactly zero rather than the
      // per-path overhead, and there is nothing to compare at the places.
      if (path.empty()) {
        EXPECT_EQ(weight, 0u);
        continue;
      }
      for (const geom::Pos2 at : PLACES) {
        for (const float size : {11.25f, 15.0f, 96.0f}) {
          // The far place at 1.5e7 and the 96 size give the longest numbers in the path data,
          // which is where a weight that ignored the length of coordinates would first fall short.
          const std::size_t data = glyph_path(path, upem, paint::Font::canvas(size), at).size();
          ASSERT_LE(weight::GLYPH_PATH + data, weight) << "face " << int(face) << " glyph " << g;
        }
      }
    }
  }
}

// The bytes a renderer writes for one text call, root and all.
std::size_t written(text::Shaper& shaper, std::string_view text, geom::Pos2 at, float angle) {
  // A fresh renderer for each call, so the size counts only this one text plus the SVG root, which
  // is why every bound below adds weight::ROOT.
  SvgRenderer renderer(testing::test_palette(), shaper);
  // The translucent slot: every path carries its fill's opacity.
  renderer.rotated_text(at, paint::Anchor{paint::HAlign::Centre, paint::VAlign::Middle}, text,
                        paint::Font::canvas(15.0f), paint::Fill{paint::Base::B01, 1.0f}, angle);
  // finish consumes the renderer; the size of its svg text is everything written, root included.
  return std::move(renderer).finish().svg.size();
}

// For each face and text, the face's own weigher must never weigh more than the weigher given no
// face, and the bytes written, unrotated and at a quarter turn, must stay within the root plus the
// text's weight, plus weight::ROTATION when rotated.
TEST(GlyphWeight, ATextsWeightBoundsWhatItsCallWrites) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"a title", "Adder 17 (carry out)"},
      // What a face's ligatures and contextual forms replace.
      {"ligatures", "office affluent fjord -> => != <= >= === !== www <!-- --> ::: ||| // /* */ <=> |> <|"},
      {"a run of the widest letter", repeated("@", 300)},
      {"a letter under many marks", "a" + repeated("\xCC\x81", 300)},
      {"characters no face maps", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"},
      {"lines", "first\nsecond\n\nfourth"},
      {"invalid bytes", "a\xFF\xFE z"},
      {"a text past the laid-out length", repeated("W", paint::MAX_LAID_OUT_CHARS + 50)},
  };
  for (const FaceIndex face : FACES) {
    // `any` is given no face; the check just below requires it to weigh each text at least as much
    // as `own` does for this face.
    const TextWeigher own(face), any(std::nullopt);
    text::Shaper shaper(face);
    for (const Case& c : cases) {
      EXPECT_LE(own.text(c.text), any.text(c.text)) << c.what;
      // A long text at the far place alone, where its numbers are longest.
      for (const geom::Pos2 at : c.text.size() < 1000 ? std::span(PLACES) : std::span(PLACES).last(1)) {
        EXPECT_LE(written(shaper, c.text, at, 0.0f), weight::ROOT + own.text(c.text)) << c.what << " " << int(face);
        // 1.5707964f is a quarter turn in radians; a rotated call adds a transform, which
        // weight::ROTATION covers on top of the unrotated bound.
        EXPECT_LE(written(shaper, c.text, at, 1.5707964f), weight::ROOT + weight::ROTATION + own.text(c.text))
            << c.what << " " << int(face);
      }
    }
  }
  // Close to the truth for ordinary text, and for characters the face draws
  // with a stand-in: well within twice what they write.
  text::Shaper shaper(FaceIndex::Roboto);
  // An empty text writes only the root and the renderer's own framing; subtracting that leaves the
  // bytes the text itself adds.
  const std::size_t bare = written(shaper, "", {1234.5f, 678.25f}, 0.0f);
  for (const std::string& text : {repeated("Adder carry 17 ", 20), repeated("\xE6\x97\xA5\xE6\x9C\xAC ", 20)}) {
    // The opposite bound: the weight must not be so loose that ordinary exports are refused. If a
    // text writes 40 000 bytes past the bare root, its weight may be at most 80 000.
    EXPECT_LE(TextWeigher(FaceIndex::Roboto).text(text), 2 * (written(shaper, text, {1234.5f, 678.25f}, 0.0f) - bare))
        << text;
  }
}

// --- scopes ------------------------------------------------------------------

doc::Block block_at(std::int32_t x, std::string title) {
  // An 8 × 4 block at (x, 0). Callers space blocks by x so they stay apart unless overlap is the
  // point, as with block C at x = 2 over A, which spans 0 to 8.
  doc::Block b;
  b.rect = {{x, 0}, {8, 4}};
  b.title.name = std::move(title);
  return b;
}

// A pin at slot 1 on the given side of `owner`, named "y" with type "bit"; an owner of 0 is used
// below for a port of the scope itself.
doc::Pin pin_of(std::uint32_t owner, doc::PinSide side, doc::PinDir dir) {
  doc::Pin p;
  p.owner = BlockId{owner};
  p.name = "y";
  p.type_name = "bit";
  p.slot = {side, 1};
  p.dir = dir;
  return p;
}

// Two blocks, A's east pin wired to B's west pin by the route "n".
Content wired() {
  Content c;
  c.blocks.emplace(BlockId{1}, shared(block_at(0, "A")));
  c.blocks.emplace(BlockId{2}, shared(block_at(30, "B")));
  c.pins.emplace(doc::PinId{1}, shared(pin_of(1, doc::PinSide::East, doc::PinDir::Output)));
  c.pins.emplace(doc::PinId{2}, shared(pin_of(2, doc::PinSide::West, doc::PinDir::Input)));
  // The cases below fetch and replace this route by RouteId 1, so its id must stay 1.
  doc::Route r;
  r.name = "n";
  r.from = doc::PinId{1};
  r.to = doc::PinId{2};
  c.routes.emplace(doc::RouteId{1}, shared(r));
  return c;
}

// An SVG picture of about `bytes` bytes that reads as 10 × 10.
doc::Asset picture(std::size_t bytes) {
  // The picture is padded with an XML comment of 'x', so its size can be set without changing what
  // it draws; the 9 subtracted is the length of the closing "--></svg>". If `bytes` is smaller
  // than the header and closing together, no padding is added and the picture comes out larger
  // than asked.
  std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><!--)";
  text += std::string(bytes > text.size() + 9 ? bytes - text.size() - 9 : 0, 'x');
  text += "--></svg>";
  return doc::Asset::svg(doc::Bytes(text.begin(), text.end()));
}

doc::Image image_of(const doc::Asset& asset, double x) {
  doc::Image image;
  image.asset = asset.hash();
  // A 40 × 40 picture at (x, 120), below the wired blocks; callers space copies 50 apart, at x =
  // 50, 100, 150 and 200, so no two overlap.
  image.rect = {{doc::FracVal::from_canvas(x), doc::FracVal::from_canvas(120.0)},
                {doc::FracVal::from_canvas(40.0), doc::FracVal::from_canvas(40.0)}};
  return image;
}

// Holds a document and its index and measures the top level both ways: weight() predicts its bytes
// and svg() renders them with the same face. `index` is initialised from `head`, so `head` must
// stay declared first.
struct Scope {
  Document head;
  DocIndex index = DocIndex::of(head);

  explicit Scope(Content c) : head(std::move(c)) {}
  std::size_t weight() const {
    // child_blocks with no parent gives the top-level blocks, the set level_weight weighs for the
    // document's top scope.
    const std::vector<BlockId> children = editor::model::child_blocks({head, index}, std::nullopt);
    return level_weight(head, index, std::nullopt, children, TextWeigher(FaceIndex::Roboto));
  }
  std::string svg() const {
    text::Shaper shaper(FaceIndex::Roboto);
    editor::present::Presentation presentation;
    // The empty scope renders the top level, the same scope weight() measures.
    return render_svg(paint::Theme::from_embedded(), shaper, head, index, {}, presentation);
  }
};

// Each case adds one kind of drawn content to the wired pair. The weight must grow by at least
// `least`, the rendered SVG must still fit within it, and oversized must accept a fixed budget of
// exactly the weight and refuse one a byte smaller.
TEST(LevelWeight, EverythingAScopeDrawsIsWeighedAndBoundsItsSvg) {
  const std::size_t at = TextWeigher(FaceIndex::Roboto).of_char(U'@');
  const doc::Asset pic = picture(3000);
  struct Case {
    const char* what;
    void (*add)(Content&, const doc::Asset&);
    std::size_t least;  // the growth over the plain scope, at least
  };
  const Case cases[] = {
      // Each '@' weighs more than the letters it stands in for.
      {"a block's title",
       [](Content& c, const doc::Asset&) {
         // `least` counts 99 '@' rather than 100, leaving room for the one letter of the replaced
         // title "A".
         c.blocks.insert_or_assign(BlockId{1}, shared(block_at(0, repeated("@", 100))));
       },
       99 * at},
      {"a block's type label",
       [](Content& c, const doc::Asset&) {
         doc::Block b = block_at(0, "A");
         b.type_label.name = repeated("@", 100);
         c.blocks.insert_or_assign(BlockId{1}, shared(b));
       },
       100 * at},
      {"a pin's name, type and tag",
       [](Content& c, const doc::Asset&) {
         doc::Pin p = pin_of(1, doc::PinSide::East, doc::PinDir::Output);
         // Three fields of 50 '@' each, 150 in all; `least` of 146 leaves room for the four
         // letters of the replaced "y" and "bit".
         p.name = p.type_name = p.tag = repeated("@", 50);
         c.pins.insert_or_assign(doc::PinId{1}, shared(p));
       },
       146 * at},
      {"a port of the scope",
       [](Content& c, const doc::Asset&) {
         // An owner of 0 and a rect of its own make a pin that sits on no block; its 100-'@' name
         // must be weighed as well.
         doc::Pin p = pin_of(0, doc::PinSide::West, doc::PinDir::Input);
         p.name = repeated("@", 100);
         p.rect = {{0, 10}, {4, 2}};
         c.pins.emplace(doc::PinId{3}, shared(p));
       },
       100 * at},
      {"the route's name at every one of its labels",
       [](Content& c, const doc::Asset&) {
         // The route is copied and renamed to 20 '@', and 30 labels are added; the name is drawn
         // at each label, so at least 30 × 20 = 600 '@' are counted.
         doc::Route r = *c.routes.find(doc::RouteId{1})->second;
         r.name = repeated("@", 20);
         c.routes.insert_or_assign(doc::RouteId{1}, shared(r));
         for (std::uint32_t k = 1; k <= 30; ++k)
           c.route_labels.emplace(doc::RouteLabelId{k},
                                  shared(doc::RouteLabel{doc::RouteId{1}, doc::FracVal::from_canvas(10.0 + k)}));
       },
       600 * at},
      {"a text box",
       [](Content& c, const doc::Asset&) {
         doc::Text t;
         t.text = repeated("@", 100);
         t.pos = {0, 20};
         c.texts.emplace(doc::TextId{1}, shared(t));
       },
       100 * at},
      {"an area's title",
       [](Content& c, const doc::Asset&) {
         doc::Area a;
         a.rect = {{0, 30}, {20, 10}};
         a.title.name = repeated("@", 100);
         c.areas.emplace(doc::AreaId{1}, shared(a));
       },
       100 * at},
      {"every copy of a picture",
       [](Content& c, const doc::Asset& p) {
         c.assets.emplace(p.hash(), p);
         // Four images share one asset, but each copy is embedded anew, so `least` is four times
         // the base64 weight of 3000 bytes rather than one.
         for (std::uint32_t k = 1; k <= 4; ++k) c.images.emplace(doc::ImageId{k}, shared(image_of(p, 50.0 * k)));
       },
       4 * weight::base64(3000)},
      {"a block's icon",
       [](Content& c, const doc::Asset& p) {
         c.assets.emplace(p.hash(), p);
         doc::Block b = block_at(0, "A");
         b.icon.asset = p.hash();
         b.icon.rect = {{doc::FracVal::from_canvas(0.0), doc::FracVal::from_canvas(0.0)},
                        {doc::FracVal::from_canvas(30.0), doc::FracVal::from_canvas(30.0)}};
         c.blocks.insert_or_assign(BlockId{1}, shared(b));
       },
       weight::base64(3000)},
      {"blocks laid over one another",
       [](Content& c, const doc::Asset&) { c.blocks.emplace(BlockId{3}, shared(block_at(2, "C"))); },
       2 * weight::RECT + 8 * weight::LINE},
      // Their region hatched once within the scope's bound.
      {"a hundred blocks piled at one point",
       [](Content& c, const doc::Asset&) {
         // A hundred 300 × 300 blocks at one point form 4950 overlapping pairs; `least` takes two
         // rects per block and hatching of only HATCH_SCOPE_MOST lines, the bound for the whole
         // scope.
         for (std::uint32_t id = 3; id < 103; ++id) {
           doc::Block b;
           b.rect = {{0, 10}, {300, 300}};
           c.blocks.emplace(BlockId{id}, shared(b));
         }
       },
       200 * weight::RECT + editor::widget::HATCH_SCOPE_MOST * weight::LINE},
  };
  const Scope plain(wired());
  // The plain document's weight must already bound its SVG before any case adds to it.
  EXPECT_LE(plain.svg().size(), plain.weight());
  for (const Case& c : cases) {
    Content content = wired();
    c.add(content, pic);
    const Scope scope(std::move(content));
    const std::size_t weight = scope.weight();
    EXPECT_GE(weight, plain.weight() + c.least) << c.what;
    EXPECT_LE(scope.svg().size(), weight) << c.what;
    // Refused by a budget a byte short of it, and only by that.
    EXPECT_EQ(oversized(scope.head, scope.index, {}, FaceIndex::Roboto, {.bytes = ByteBudget::fixed(weight)}),
              std::nullopt)
        << c.what;
    // ByteBudget::fixed ignores the input, so the budget named in the refusal is exactly weight -
    // 1, while the input named is still input_bytes of the document.
    EXPECT_EQ(oversized(scope.head, scope.index, {}, FaceIndex::Roboto, {.bytes = ByteBudget::fixed(weight - 1)}),
              "the scope's drawing may take " + std::to_string(weight) + " bytes, more than the " +
                  std::to_string(weight - 1) + " an export of a document of " +
                  std::to_string(input_bytes(scope.head)) + " bytes may write")
        << c.what;
  }
}

// `count` copies of one rectangle.
std::vector<geom::GridRect> piled(geom::GridRect rect, std::size_t count) {
  return std::vector<geom::GridRect>(count, rect);
}

// Worked cases: (0,0,4,4) and (2,1,4,4) share x 2 to 4 and y 1 to 4, an overlap of 2 × 3 that
// draws 2·(2+3)+1 = 11 lines. Three unit squares at one place form three pairs, each 1 × 1,
// drawing 5 lines, 15 in all. Squares that only touch at x = 4 share no inside and draw none.
TEST(LevelWeight, HatchingIsWeighedByTheOverlapsItDrawsWithinTheScopesBound) {
  constexpr std::size_t SCOPE_MOST = editor::widget::HATCH_SCOPE_MOST;
  struct Case {
    const char* what;
    std::vector<geom::GridRect> placed;
    std::size_t lines;
  };
  const Case cases[] = {
      {"apart", {{{0, 0}, {4, 4}}, {{10, 0}, {4, 4}}}, 0},
      {"touching", {{{0, 0}, {4, 4}}, {{4, 0}, {4, 4}}}, 0},
      {"one overlap of 2 × 3", {{{0, 0}, {4, 4}}, {{2, 1}, {4, 4}}}, 2 * (2 + 3) + 1},
      {"three at one place", {{{0, 0}, {1, 1}}, {{0, 0}, {1, 1}}, {{0, 0}, {1, 1}}}, 3 * (2 * 2 + 1)},
      {"a huge overlap, capped", {{{0, 0}, {100000, 100000}}, {{0, 0}, {100000, 100000}}},
       editor::widget::HATCH_MOST},
      // Shapes without an inside overlap nothing, however many share a spot.
      {"ports of no size at one point", piled({{10, 10}, {0, 0}}, 10'000), 0},
      {"huge overlaps past the scope's bound together", piled({{0, 0}, {100000, 100000}}, 5), SCOPE_MOST},
      // Some 5·10⁵ overlaps, of which the search lists no more than the
      // bound.
      {"a thousand blocks piled at one point", piled({{0, 0}, {300, 300}}, 1'000), SCOPE_MOST},
  };
  // The expected weight is the count of lines times weight::LINE; a single pair is capped at
  // HATCH_MOST and the whole list at HATCH_SCOPE_MOST.
  for (const Case& c : cases) EXPECT_EQ(hatching_weight(c.placed), c.lines * weight::LINE) << c.what;
}

// A name of 30 '@' drawn at 200 labels makes a drawing far larger than the document's input. Both
// oversized and export_pdf must refuse a fixed budget of 100 000, and export_pdf must refuse
// before laying out any text.
TEST(LevelWeight, AnExportPastItsBudgetIsRefusedBeforeAnyTextIsLaidOut) {
  // A short name at many labels: a small document, a large drawing.
  Content content = wired();
  doc::Route r = *content.routes.find(doc::RouteId{1})->second;
  r.name = repeated("@", 30);
  content.routes.insert_or_assign(doc::RouteId{1}, shared(r));
  for (std::uint32_t k = 1; k <= 200; ++k)
    content.route_labels.emplace(doc::RouteLabelId{k}, shared(doc::RouteLabel{doc::RouteId{1}, doc::FracVal{}}));
  const Scope scope(std::move(content));
  const std::size_t weight = scope.weight();
  // The premise the refusal rests on: the name is weighed at every label, 200 × 30 = 6000 '@' in
  // all.
  ASSERT_GT(weight, 200u * 30u * TextWeigher(FaceIndex::Roboto).of_char(U'@'));
  constexpr std::size_t BUDGET = 100'000;
  const std::string input = std::to_string(input_bytes(scope.head));
  EXPECT_EQ(oversized(scope.head, scope.index, {}, FaceIndex::Roboto, {.bytes = ByteBudget::fixed(BUDGET)}),
            "the scope's drawing may take " + std::to_string(weight) +
                " bytes, more than the 100000 an export of a document of " + input + " bytes may write");

  text::Shaper shaper(FaceIndex::Roboto);
  // The refused request lays out through `counting` rather than the shaper, so its widths, checked
  // below, show whether export_pdf reached layout before refusing.
  testing::ScriptedLayout counting;
  const paint::Theme theme = paint::Theme::from_embedded();
  pdf::PdfRequest request{editor::model::TitleBlock{"Labels", "Ann", std::nullopt, std::nullopt, 1}, std::nullopt,
                          doc::DocIndex::View{scope.head, scope.index}, theme, counting, 0};
  request.limits.bytes = ByteBudget::fixed(BUDGET);
  const auto bytes = pdf::export_pdf(request);
  ASSERT_FALSE(bytes.has_value());
  EXPECT_EQ(bytes.error().message(), "the diagram's pages may take " + std::to_string(weight) +
                                         " bytes of drawing, more than the 100000 a PDF export of a document of " +
                                         input + " bytes may write");
  EXPECT_TRUE(counting.widths.empty());  // no text laid out, so nothing drawn

  // Within the budget the same export is made.
  pdf::PdfRequest within{request.title_block, std::nullopt, doc::DocIndex::View{scope.head, scope.index}, theme,
                         shaper, 0};
  // A budget of exactly the weight admits the same document, which shows the refusal above came
  // from its size alone.
  within.limits.bytes = ByteBudget::fixed(weight);
  EXPECT_TRUE(pdf::export_pdf(within).has_value());
}

// For one block and for forty, the check with a face, the check without one and the PDF plan
// against the default budget must all agree on whether the document is too large.
TEST(LevelWeight, LongTitlesOnManyBlocksPassTheRealBudgetOnlyWhenFew) {
  // Each title of 10 000 '@' weighs some 20 MB of paths, within what any
  // document may draw; forty of them, in a document of 400 KB, far more.
  struct Case {
    std::uint32_t blocks;
    bool refused;
  };
  for (const Case c : {Case{1, false}, Case{40, true}}) {
    Content content;
    for (std::uint32_t id = 1; id <= c.blocks; ++id)
      content.blocks.emplace(BlockId{id}, shared(block_at(static_cast<std::int32_t>(id) * 10, repeated("@", 10'000))));
    const Scope scope(std::move(content));
    EXPECT_EQ(oversized(scope.head, scope.index, {}, FaceIndex::Roboto).has_value(), c.refused) << c.blocks;
    // Without a face, oversized must reach the same verdict as with one, for both block counts.
    EXPECT_EQ(oversized(scope.head, scope.index, {}).has_value(), c.refused) << c.blocks;
    const pdf::Plan plan =
        pdf::plan::descend(doc::DocIndex::View{scope.head, scope.index}, {}, "Titles", FaceIndex::Roboto);
    EXPECT_EQ(plan.bytes > ByteBudget{}.of(input_bytes(scope.head)), c.refused) << c.blocks;
  }
}

TEST(LevelWeight, GridsOfAddersWeighWithinTheBudgetAndNearTheirText) {
  for (const std::size_t n : {std::size_t{10}, std::size_t{100}}) {
    const Document head = doc::fixtures::build_scale(n);
    const DocIndex index = DocIndex::of(head);
    const std::vector<BlockId> scope{BlockId{1}};
    EXPECT_EQ(oversized(head, index, scope, FaceIndex::Roboto), std::nullopt) << n;
    // Only the 10 grid is rendered and compared; the 100 grid is checked against the budget alone.
    if (n != 10) continue;
    const std::vector<BlockId> children = editor::model::child_blocks({head, index}, BlockId{1});
    const std::size_t weight = level_weight(head, index, BlockId{1}, children, TextWeigher(FaceIndex::Roboto));
    text::Shaper shaper(FaceIndex::Roboto);
    editor::present::Presentation presentation;
    const std::size_t svg = render_svg(paint::Theme::from_embedded(), shaper, head, index, scope, presentation).size();
    EXPECT_LE(svg, weight);
    // Together with the line above, this keeps the weight between the SVG's size and twice it:
    // never under what is written, and never so far over that such a grid would be refused.
    EXPECT_LE(weight, 2 * svg);
  }
}

}  // namespace level_weight_cases
}  // namespace tavrendol::export_::svg
