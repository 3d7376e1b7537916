// The byte budget of an export grows with the document it draws: a document
// is weighed as input by its text, each picture once, and may draw its
// budget's base and so many bytes more for each of its own, never more than
// the cap. A small document whose texts draw a great deal is refused where
// a larger one with the same drawing passes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "doc/json/document.hpp"
#include "doc/tests/records_fixture.hpp"
#include "editor/model/path.hpp"
#include "export/pdf/export.hpp"
#include "export/svg/budget.hpp"
#include "export/svg/level.hpp"
#include "export/svg/level_weight.hpp"
#include "paint/theme.hpp"
#include "text/shaper.hpp"

namespace tavrendol::export_::svg {
namespace budget_cases {

using doc::BlockId;
using doc::Content;
using doc::DocIndex;
using doc::Document;
using paint::FaceIndex;

using doc::testing::shared;

TEST(ExportBudget, GrowsWithTheInputFromItsBaseToItsCap) {
  constexpr std::size_t BASE = BUDGET_BASE, PER = BUDGET_PER_INPUT_BYTE, CAP = MAX_LEVEL_BYTES;
  struct Case {
    const char* what;
    ByteBudget budget;
    std::size_t input;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"no input", {}, 0, BASE},
      {"a small document", {}, 100'000, BASE + PER * 100'000},
      {"just below the cap", {}, (CAP - BASE) / PER, BASE + PER * ((CAP - BASE) / PER)},
      {"past the cap", {}, (CAP - BASE) / PER + 1, CAP},
      {"an input that overflows the product", {}, SIZE_MAX / 2, CAP},
      {"a rate that overflows the product", {BASE, SIZE_MAX, SIZE_MAX}, 3, SIZE_MAX},
      {"a base that overflows the sum", {SIZE_MAX - 1, 2, SIZE_MAX}, 1, SIZE_MAX},
      {"fixed", ByteBudget::fixed(1000), 1'000'000, 1000},
  };
  for (const Case& c : cases) EXPECT_EQ(c.budget.of(c.input), c.bytes) << c.what;
  EXPECT_TRUE(ByteBudget{}.always_allows(BASE));
  EXPECT_FALSE(ByteBudget{}.always_allows(BASE + 1));
  EXPECT_FALSE((ByteBudget{BASE, PER, 10}.always_allows(11)));
}

// A document with a record of every kind, a name and a top block.
Content every_kind() {
  Content c;
  c.title_block.name = "Plant \"A\"";
  c.title_block.top = BlockId{1};
  doc::Block block;
  block.rect = {{0, 0}, {8, 4}};
  block.title.name = "Pump";
  c.blocks.emplace(BlockId{1}, shared(block));
  doc::Pin pin;
  pin.owner = BlockId{1};
  pin.name = "in";
  c.pins.emplace(doc::PinId{1}, shared(pin));
  doc::Route route;
  route.name = "flow";
  route.waypoints = {doc::Waypoint{{3, 4}, false}, doc::Waypoint{{5, -6}, true}};
  c.routes.emplace(doc::RouteId{1}, shared(route));
  c.route_labels.emplace(doc::RouteLabelId{1}, shared(doc::RouteLabel{doc::RouteId{1}, doc::FracVal{}}));
  doc::Text text;
  text.text = "a note\nover two lines";
  c.texts.emplace(doc::TextId{1}, shared(text));
  doc::Area area;
  area.title.name = "Area";
  c.areas.emplace(doc::AreaId{1}, shared(area));
  c.images.emplace(doc::ImageId{1}, shared(doc::Image{}));
  return c;
}

TEST(ExportBudget, TheInputIsTheDocumentTextWithEachPictureOnceAtItsBytes) {
  const doc::Asset svg = doc::Asset::svg(doc::Bytes(5000, std::uint8_t{'x'}));
  const doc::Asset png = doc::Asset::png(doc::Bytes(3000, std::uint8_t{7}));
  struct Case {
    const char* what;
    Content content;
  };
  std::vector<Case> cases;
  cases.push_back({"nothing", {}});
  cases.push_back({"a record of every kind", every_kind()});
  {
    // Written a slice at a time: the slices must join up, whatever the
    // identifiers.
    Content c;
    for (std::uint32_t k = 1; k <= 3000; ++k)
      c.route_labels.emplace(doc::RouteLabelId{k * 977}, shared(doc::RouteLabel{doc::RouteId{k}, doc::FracVal{}}));
    c.route_labels.emplace(doc::RouteLabelId{UINT32_MAX}, shared(doc::RouteLabel{}));
    cases.push_back({"more records than a slice, numbered far apart", std::move(c)});
  }
  cases.push_back({"a grid of adders", doc::fixtures::build_scale(10).content()});
  {
    Content c = every_kind();
    c.assets.emplace(svg.hash(), svg);
    c.assets.emplace(png.hash(), png);
    doc::Image image;
    image.asset = svg.hash();
    for (std::uint32_t k = 2; k <= 40; ++k) c.images.emplace(doc::ImageId{k}, shared(image));
    cases.push_back({"pictures, one drawn many times", std::move(c)});
  }
  for (const Case& c : cases) {
    const Document document(c.content);
    std::size_t pictures = 0;
    for (const auto& [digest, asset] : document.assets()) pictures += asset.payload().size();
    const auto text = doc::json::document_text(document.without_assets());
    ASSERT_TRUE(text.has_value()) << c.what;
    EXPECT_EQ(input_bytes(document), text->size() + pictures) << c.what;
  }
}

// --- refusals ----------------------------------------------------------------

// A block titled by `chars` '@', the glyph with the longest outline.
doc::Block titled(std::int32_t x, std::size_t chars) {
  doc::Block b;
  b.rect = {{x, 0}, {8, 4}};
  b.title.name = std::string(chars, '@');
  return b;
}

// What is added to a small document to make it larger without changing
// what its top level draws.
enum class Larger : std::uint8_t { No, UndrawnPicture, BlocksInsideAnother };

// Blocks titled by `chars` '@' in all, a few thousand each (a title is laid
// out up to paint::MAX_LAID_OUT_CHARS), and, to make the document larger,
// either a picture of `extra` bytes that nothing draws or about `extra`
// bytes of plain blocks inside another block.
Document titled_document(std::size_t chars, Larger larger, std::size_t extra) {
  constexpr std::size_t EACH = 5000;
  Content c;
  std::uint32_t next = 1;
  for (std::size_t left = chars; left > 0; left -= std::min(left, EACH), ++next)
    c.blocks.emplace(BlockId{next}, shared(titled(static_cast<std::int32_t>(next) * 20, std::min(left, EACH))));
  const BlockId holder_id{next++};
  switch (larger) {
    case Larger::No:
      break;
    case Larger::UndrawnPicture: {
      const doc::Asset picture = doc::Asset::svg(doc::Bytes(extra, std::uint8_t{'x'}));
      c.assets.emplace(picture.hash(), picture);
      break;
    }
    case Larger::BlocksInsideAnother: {
      doc::Block holder;
      holder.rect = {{0, 20}, {8, 4}};
      c.blocks.emplace(holder_id, shared(holder));
      // Each some 80 bytes of text.
      for (std::uint32_t id = next; id < next + extra / 80; ++id) {
        doc::Block inside;
        inside.parent = holder_id;
        inside.rect = {{static_cast<std::int32_t>(id % 100) * 10, static_cast<std::int32_t>(id / 100) * 6}, {8, 4}};
        c.blocks.emplace(BlockId{id}, shared(inside));
      }
      break;
    }
  }
  return Document(c);
}

struct Outcome {
  std::optional<std::string> svg;  // oversized's refusal
  std::optional<std::string> pdf;  // export_pdf's, when it was refused
};

Outcome exported(const Document& document, const ByteBudget& budget, bool draw) {
  const DocIndex index = DocIndex::of(document);
  Outcome outcome;
  outcome.svg = oversized(document, index, {}, FaceIndex::Roboto, {.bytes = budget});
  text::Shaper shaper(FaceIndex::Roboto);
  const paint::Theme theme = paint::Theme::from_embedded();
  pdf::PdfRequest request{editor::model::TitleBlock{"Titles", "Ann", std::nullopt, std::nullopt, 1}, std::nullopt,
                          DocIndex::View{document, index}, theme, shaper, 0};
  request.limits.bytes = budget;
  if (draw) {
    if (auto bytes = pdf::export_pdf(request); !bytes) outcome.pdf = bytes.error().message();
    return outcome;
  }
  // Only the plan and the budget, without drawing a page of tens of
  // megabytes: a refusal comes from export_pdf itself.
  const pdf::Plan plan =
      pdf::plan::descend(DocIndex::View{document, index}, {}, "Titles", FaceIndex::Roboto);
  if (plan.bytes > budget.of(input_bytes(document))) outcome.pdf = pdf::export_pdf(request).error().message();
  return outcome;
}

TEST(ExportBudget, ASmallDocumentWithALongTitleIsRefusedWhereALargerOneWithTheSameDrawingPasses) {
  const std::size_t at = TextWeigher(FaceIndex::Roboto).of_char(U'@');
  // The premise: a title weighs far more per byte than a budget grows.
  ASSERT_GT(at, 16 * BUDGET_PER_INPUT_BYTE);
  struct Budget {
    const char* what;
    ByteBudget budget;
    bool draw;
  };
  // The real budget weighed, and one of a smaller base exported whole.
  const Budget budgets[] = {{"the export's budget", ByteBudget{}, false},
                            {"a budget of a megabyte and more", ByteBudget{1u << 20}, true}};
  for (const Budget& b : budgets) {
    // A title that weighs a sixteenth more than the budget's base: past the
    // budget of its own few bytes, within that of a document larger by an
    // eighth of the base's worth of input.
    const std::size_t chars = (b.budget.base + b.budget.base / 16) / at;
    const std::size_t extra = b.budget.base / 8 / b.budget.per_input_byte;
    struct Case {
      const char* what;
      Larger larger;
      bool refused;
    };
    const Case cases[] = {
        {"the title alone", Larger::No, true},
        {"and a picture it does not draw", Larger::UndrawnPicture, false},
        {"and plain blocks inside another", Larger::BlocksInsideAnother, false},
    };
    for (const Case& c : cases) {
      const Document document = titled_document(chars, c.larger, extra);
      const DocIndex index = DocIndex::of(document);
      const std::size_t weight = level_weight(document, index, std::nullopt,
                                              editor::model::child_blocks({document, index}, std::nullopt),
                                              TextWeigher(FaceIndex::Roboto));
      const std::size_t input = input_bytes(document);
      const std::size_t budget = b.budget.of(input);
      ASSERT_LT(budget, b.budget.most) << b.what << ", " << c.what;
      const Outcome outcome = exported(document, b.budget, b.draw);
      if (!c.refused) {
        EXPECT_EQ(outcome.svg, std::nullopt) << b.what << ", " << c.what;
        EXPECT_EQ(outcome.pdf, std::nullopt) << b.what << ", " << c.what;
        continue;
      }
      EXPECT_EQ(outcome.svg, "the scope's drawing may take " + std::to_string(weight) + " bytes, more than the " +
                                 std::to_string(budget) + " an export of a document of " + std::to_string(input) +
                                 " bytes may write")
          << b.what;
      // The one page draws the same scope.
      EXPECT_EQ(outcome.pdf, "the diagram's pages may take " + std::to_string(weight) +
                                 " bytes of drawing, more than the " + std::to_string(budget) +
                                 " a PDF export of a document of " + std::to_string(input) + " bytes may write")
          << b.what;
    }
  }
}

TEST(ExportBudget, NoDocumentIsLargeEnoughToPassTheCap) {
  // Forty titles of 10 000 '@' weigh some 900 MB; a picture of 8 MiB that
  // nothing draws makes the document large enough for a budget past the
  // cap.
  Content c;
  for (std::uint32_t id = 1; id <= 40; ++id) c.blocks.emplace(BlockId{id}, shared(titled(20 * id, 10'000)));
  const doc::Asset picture = doc::Asset::svg(doc::Bytes(std::size_t{8} << 20, std::uint8_t{'x'}));
  c.assets.emplace(picture.hash(), picture);
  const Document document(c);
  const std::size_t input = input_bytes(document);
  ASSERT_GT(BUDGET_BASE + BUDGET_PER_INPUT_BYTE * input, MAX_LEVEL_BYTES);
  EXPECT_EQ(ByteBudget{}.of(input), MAX_LEVEL_BYTES);
  const Outcome outcome = exported(document, ByteBudget{}, false);
  const std::string cap = " more than the " + std::to_string(MAX_LEVEL_BYTES) + " ";
  ASSERT_TRUE(outcome.svg.has_value());
  EXPECT_NE(outcome.svg->find(cap), std::string::npos) << *outcome.svg;
  ASSERT_TRUE(outcome.pdf.has_value());
  EXPECT_NE(outcome.pdf->find(cap), std::string::npos) << *outcome.pdf;
}

}  // namespace budget_cases
}  // namespace tavrendol::export_::svg
