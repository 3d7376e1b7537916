// The PDF export of a whole diagram: the page plan, the page geometry, the
// links and the outline, and real PDF readers on the bytes of a nested
// fixture and of the driver's grid.

#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "doc/tests/records_fixture.hpp"
#include "export/pdf/export.hpp"
#include "export/tests/pdf_test_support.hpp"
#include "paint/theme.hpp"
#include "text/shaper.hpp"

namespace tavrendol::export_::pdf {
namespace pdf_export_cases {

using doc::Block;
using doc::Content;
using doc::DocIndex;
using doc::Document;
using doc::BlockId;
using editor::model::TitleBlock;
using testing::run;
using testing::TempFile;

using doc::testing::shared;

// Blocks by (id, parent, title, grid position); 6 × 4 grid cells each.
struct PlacedBlock {
  std::uint32_t id, parent;
  std::string title;
  geom::GridPoint at{2, 2};
};

Content content_of(const std::vector<PlacedBlock>& blocks, std::uint32_t top = 0) {
  Content c;
  c.title_block = {"Fixture", BlockId{top}};
  for (const PlacedBlock& s : blocks) {
    Block b;
    b.parent = BlockId{s.parent};
    b.rect = {s.at, {6, 4}};
    b.title.name = s.title;
    c.blocks.emplace(BlockId{s.id}, shared(b));
  }
  return c;
}

// The plan of a document: each page's number, name and path, in page order.
struct Planned {
  std::uint32_t page;
  std::string name;
  std::vector<BlockId> path;
  friend bool operator==(const Planned&, const Planned&) = default;
};

std::vector<Planned> plan_of(const Content& content) {
  const Document document(content);
  DocIndex index = DocIndex::of(document);
  const Plan plan = plan::descend(index.view(document), editor::model::BlockPath::opening(document), "Fixture");
  std::vector<Planned> out;
  for (const Scoped& s : plan.pages) {
    EXPECT_EQ(s.page, out.size());
    out.push_back({s.page, s.name, plan.path_of(s.page).ids});
  }
  return out;
}

TEST(PdfPlan, PagesGoToScopesThatHoldBlocksNumberedDepthFirst) {
  const BlockId b1{1}, b2{2}, b3{3}, b6{6}, b7{7};
  struct Case {
    const char* what;
    Content content;
    std::vector<Planned> pages;
  };
  const Case cases[] = {
      {"no block holds a block: one page", content_of({{1, 0, "A"}, {2, 0, "B"}}), {{0, "Fixture", {}}}},
      {"A holds a block, B none: B gets no page",
       content_of({{1, 0, "A"}, {2, 0, "B"}, {3, 1, "C"}}),
       {{0, "Fixture", {}}, {1, "A", {b1}}}},
      {"depth-first: the second child after the first one's descendants",
       content_of({{1, 0, "A"}, {2, 0, "B"}, {3, 1, "C"}, {4, 3, "D"}, {5, 2, "E"}}),
       {{0, "Fixture", {}}, {1, "A", {b1}}, {2, "C", {b1, b3}}, {3, "B", {b2}}}},
      {"an unnamed or blank child is an untitled block; names are trimmed",
       content_of({{1, 0, ""}, {2, 0, "  \t"}, {3, 1, ""}, {4, 2, ""}, {6, 0, " Pump "}, {5, 6, ""}}),
       {{0, "Fixture", {}}, {1, "untitled block", {b1}}, {2, "untitled block", {b2}}, {3, "Pump", {b6}}}},
      {"a top block opens the document", content_of({{6, 0, "Top"}, {7, 6, "In"}, {8, 7, "Deep"}}, 6),
       {{0, "Fixture", {b6}}, {1, "In", {b6, b7}}}},
      // Parent links that run in a circle through the top block: each block
      // is entered once.
      {"a cycle of parents ends", content_of({{1, 2, "A"}, {2, 1, "B"}}, 1), {{0, "Fixture", {b1}}, {1, "B", {b1, b2}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(plan_of(c.content), c.pages) << c.what;
}

TEST(PdfPlan, TheOutlineMirrorsThePlan) {
  const Document document(content_of({{1, 0, "A"}, {2, 0, "B"}, {3, 1, "C"}, {4, 3, "D"}, {5, 2, "E"}}));
  DocIndex index = DocIndex::of(document);
  const Plan plan = plan::descend(index.view(document), {}, "");
  EXPECT_EQ(plan.outline(), (Outline{{"", 0, 0}, {"A", 1, 1}, {"C", 2, 2}, {"B", 3, 1}}));
  // Each page knows the first page after its own.
  std::vector<std::uint32_t> after;
  for (const Scoped& s : plan.pages) after.push_back(s.after);
  EXPECT_EQ(after, (std::vector<std::uint32_t>{4, 3, 3, 4}));
}

// Runs `body` on a thread whose stack is far too small for one frame per
// level of a deep chain.
template <class F>
void on_a_small_stack(F body) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, 512 * 1024), 0);
  pthread_t thread;
  auto run = [](void* f) -> void* {
    (*static_cast<F*>(f))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, &body), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// A chain of blocks each inside the one before: one page per level, each
// page's path one block longer than its parent's.
Content chain_of(std::uint32_t depth) {
  std::vector<PlacedBlock> blocks;
  for (std::uint32_t i = 1; i <= depth; ++i) blocks.push_back({i, i - 1, "L" + std::to_string(i)});
  return content_of(blocks);
}

TEST(PdfPlan, ADeepChainPlansAndWritesItsOutlineWithoutRecursion) {
  constexpr std::uint32_t DEPTH = 20'000;
  const Document document(chain_of(DEPTH));
  DocIndex index = DocIndex::of(document);
  on_a_small_stack([&] {
    const Plan plan = plan::descend(index.view(document), {}, "Deep");
    ASSERT_EQ(plan.pages.size(), DEPTH);  // the innermost block holds none
    EXPECT_EQ(plan.pages.back().level, DEPTH - 1);
    EXPECT_EQ(plan.pages.back().parent, std::optional<std::uint32_t>(DEPTH - 2));
    EXPECT_EQ(plan.path_of(3).ids, (std::vector<BlockId>{BlockId{1}, BlockId{2}, BlockId{3}}));
    // The writer serialises the outline as deep as the plan.
    PdfDocument pdf;
    for (std::uint32_t i = 0; i < DEPTH; ++i) pdf.finish_page(*pdf.start_page(100, 100));
    pdf.set_outline(plan.outline());
    auto bytes = pdf.serialise();
    ASSERT_TRUE(bytes.has_value());
    const std::string text(bytes->begin(), bytes->end());
    EXPECT_NE(text.find("/Count 19999 "), std::string::npos);  // the root's descendants
  });
}

TEST(PdfExport, ADeepChainExportsAPagePerLevelWithItsPathInTheTitleBlock) {
  constexpr std::uint32_t DEPTH = 300;
  const Document document(chain_of(DEPTH));
  DocIndex index = DocIndex::of(document);
  text::Shaper shaper(paint::FaceIndex::Roboto);
  const paint::Theme theme = paint::Theme::from_embedded();
  on_a_small_stack([&] {
    const TitleBlock tb{"Deep", "tester", std::nullopt, std::nullopt, 1};
    auto bytes = export_pdf(PdfRequest{tb, std::nullopt, index.view(document), theme, shaper, 0});
    ASSERT_TRUE(bytes.has_value()) << bytes.error().text;
    TempFile file(".pdf");
    file.write(*bytes);
    // With the readers installed: a page per level, and the last page's
    // path fitted to its narrow title block, ending in its own scope.
    const testing::Run pages = run("qpdf --show-npages " + file.path().string());
    if (pages.status == 0) {
      EXPECT_EQ(pages.output, std::to_string(DEPTH) + "\n");
    }
    const testing::Run last = run("pdftotext -f 300 -l 300 " + file.path().string() + " -");
    if (last.status == 0) {
      EXPECT_NE(last.output.find("…/"), std::string::npos) << last.output;
      EXPECT_NE(last.output.find("L299"), std::string::npos) << last.output;
    }
  });
}

TEST(PdfPageLayout, ScaleSizeAndOriginFollowTheExtent) {
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    geom::Rect extent;
    float scale, width, height;
    geom::Pos2 origin;
  };
  const Case cases[] = {
      {"a small scope at most 0.75", {{0, 0}, {200, 100}}, 0.75f, 288.0f, 250.0f, {69.0f, 36.0f}},
      {"the smallest page", {{-15, -15}, {16, 16}}, 0.75f, 288.0f, 216.0f, {36.0f + (216.0f - 23.25f) / 2, 36.0f + (41.0f - 23.25f) / 2}},
      {"no extent: the empty drawing", {{5, 5}, {5, 9}}, 0.75f, 288.0f, 216.0f, {144.0f, 56.5f}},
      {"an inverted extent", {{10, 10}, {0, 0}}, 0.75f, 288.0f, 216.0f, {144.0f, 56.5f}},
      {"not a number", {{NaN, 0}, {10, 10}}, 0.75f, 288.0f, 216.0f, {144.0f, 56.5f}},
      {"a tall scope", {{0, 0}, {100, 40000}}, (14292.0f - 67.0f) / 40000.0f, 288.0f, 14400.0f,
       {36.0f + (216.0f - (14292.0f - 67.0f) / 400.0f) / 2, 36.0f}},
  };
  for (const Case& c : cases) {
    const PageLayout page = PageLayout::of(c.extent, 67.0f);
    EXPECT_EQ(page.scale, c.scale) << c.what;
    EXPECT_EQ(page.width, c.width) << c.what;
    EXPECT_FLOAT_EQ(page.height, c.height) << c.what;
    EXPECT_FLOAT_EQ(page.origin.x, c.origin.x) << c.what;
    EXPECT_FLOAT_EQ(page.origin.y, c.origin.y) << c.what;
  }
  // A very wide scope keeps the page within 14400 points, up to one float
  // step of the rounding in 14328 / 40000.
  const PageLayout wide = PageLayout::of({{0, 0}, {40000, 100}}, 67.0f);
  EXPECT_EQ(wide.scale, 14328.0f / 40000.0f);
  EXPECT_LE(std::fabs(wide.width - 14400.0f), std::nextafter(14400.0f, 20000.0f) - 14400.0f);
  // Finite corners whose distance overflows: no page can hold the drawing.
  const PageLayout overflowing = PageLayout::of({{-3e38f, 0}, {3e38f, 10}}, 67.0f);
  EXPECT_FALSE(std::isfinite(overflowing.width));
}

TEST(PdfPageLayout, ChildRectanglesMapOntoThePageAsLinks) {
  PageLayout page;
  page.min = {-15.0f, -15.0f};
  page.scale = 0.75f;
  page.origin = {36.0f, 36.0f};
  const geom::Rect on_page{page.to_page({30.0f, 45.0f}), page.to_page({120.0f, 105.0f})};
  EXPECT_EQ(on_page, (geom::Rect{{69.75f, 81.0f}, {137.25f, 126.0f}}));
  const std::optional<Link> made = link(on_page, 3, "Pump");
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->page, 3u);
  EXPECT_EQ(made->name, "Pump");
  EXPECT_EQ(made->x0, 69.75f);
  EXPECT_EQ(made->y1, 126.0f);
  // Rectangles a reader could not click are not links.
  constexpr float inf = std::numeric_limits<float>::infinity();
  for (const geom::Rect r : {geom::Rect{{10, 10}, {10, 20}}, geom::Rect{{10, 20}, {20, 10}},
                             geom::Rect{{0, 0}, {inf, 10}}, geom::Rect{{std::nanf(""), 0}, {10, 10}}})
    EXPECT_FALSE(link(r, 0, "x").has_value());
}

// The nested fixture: top level with Plant (holding Pump, which holds Seal)
// and Valve (holding nothing). Pages: 0 the top level, 1 Plant, 2 Pump. Each
// scope is wide enough for the title block's values to fit.
Content nested() {
  return content_of({{1, 0, "Plant", {2, 2}},
                     {2, 0, "Valve", {50, 2}},
                     {3, 1, "Pump", {2, 2}},
                     {4, 1, "Motor", {50, 2}},
                     {5, 3, "Seal", {2, 2}},
                     {6, 3, "Gasket", {50, 2}}});
}

struct Exported {
  Document document;
  DocIndex index = DocIndex::of(document);
  text::Shaper shaper{paint::FaceIndex::Roboto};
  paint::Theme theme = paint::Theme::from_embedded();

  explicit Exported(Content c) : document(std::move(c)) {}
  explicit Exported(Document d) : document(std::move(d)) {}
  std::expected<std::vector<std::uint8_t>, ExportError> pdf(TitleBlock block,
                                                             std::optional<store::stamp::Provenance> provenance,
                                                             std::uint8_t scheme = 0) {
    return export_pdf(PdfRequest{std::move(block), std::move(provenance), index.view(document), theme, shaper, scheme});
  }
};

bool has(const char* tool) { return run(std::string("command -v ") + tool).status == 0; }

// Each link annotation's alternative text with the number (from 1) of the
// page it leads to, as qpdf reads the file.
std::multimap<std::string, int> links_of(const std::string& path) {
  const testing::Run pages = run("qpdf --show-pages " + path);
  std::map<std::string, int> page_of_object;
  for (std::size_t at = pages.output.find("page "); at != std::string::npos; at = pages.output.find("page ", at + 1)) {
    const std::size_t colon = pages.output.find(": ", at);
    const std::size_t end = pages.output.find(" 0 R", colon);
    if (colon == std::string::npos || end == std::string::npos) break;
    page_of_object[pages.output.substr(colon + 2, end - colon - 2)] = std::stoi(pages.output.substr(at + 5, colon - at - 5));
  }
  const testing::Run r = run("qpdf --json=2 --json-key=qpdf " + path);
  std::string json;
  for (std::size_t i = 0; i < r.output.size(); ++i) {
    if (r.output[i] != '\n') {
      json.push_back(r.output[i]);
      continue;
    }
    while (i + 1 < r.output.size() && r.output[i + 1] == ' ') ++i;
  }
  std::multimap<std::string, int> links;
  const std::string contents = "\"/Contents\": \"u:";
  for (std::size_t at = json.find(contents); at != std::string::npos; at = json.find(contents, at + 1)) {
    const std::size_t name_end = json.find('"', at + contents.size());
    const std::string name = json.substr(at + contents.size(), name_end - at - contents.size());
    const std::size_t open = json.rfind('{', at);
    const std::size_t close = json.find('}', at);
    const std::size_t dest = json.find("\"/Dest\": [\"", open);
    if (dest == std::string::npos || dest > close) continue;
    const std::size_t object = dest + 11;
    const std::string target = json.substr(object, json.find(" 0 R", object) - object);
    links.emplace(name, page_of_object.count(target) ? page_of_object[target] : -1);
  }
  return links;
}

TEST(PdfExport, ANestedDiagramReadsBackInRealReaders) {
  for (const char* tool : {"qpdf", "pdfinfo", "pdftotext"})
    if (!has(tool)) GTEST_SKIP() << tool << " is not installed";
  Exported exported(nested());
  const store::stamp::Provenance provenance{"works.tvd", "Ann", {"final"}, 12};
  const auto bytes =
      exported.pdf(TitleBlock{"Water “works”", "Ann", std::string("2026-12-12"), provenance, 12}, provenance);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
  TempFile pdf(".pdf");
  pdf.write(*bytes);
  const std::string path = pdf.path().string();

  const testing::Run check = run("qpdf --check " + path);
  EXPECT_EQ(check.status, 0) << check.output;

  const testing::Run info = run("pdfinfo " + path);
  EXPECT_NE(info.output.find("Pages:           3"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Title:           Water “works”"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Creator:         tavrendol-export"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Author:          Ann"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Subject:         Rev 12 of works.tvd — Exported by Ann — “final”"), std::string::npos)
      << info.output;

  // Every page carries the title block; the deepest page's path names both
  // of its scopes.
  for (int page = 1; page <= 3; ++page) {
    const testing::Run text =
        run("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " -enc UTF-8 " + path + " -");
    EXPECT_NE(text.output.find("Diagram:"), std::string::npos) << page << ":\n" << text.output;
    EXPECT_NE(text.output.find("Water “works”"), std::string::npos) << page << ":\n" << text.output;
    EXPECT_NE(text.output.find("Rev 12 of works.tvd"), std::string::npos) << page << ":\n" << text.output;
  }
  const testing::Run deepest = run("pdftotext -f 3 -l 3 -enc UTF-8 " + path + " -");
  EXPECT_NE(deepest.output.find("Plant/Pump"), std::string::npos) << deepest.output;
  const testing::Run top = run("pdftotext -f 1 -l 1 -enc UTF-8 " + path + " -");
  EXPECT_NE(top.output.find("Root"), std::string::npos) << top.output;

  // Plant on the top page leads to page 2, Pump on Plant's page to page 3,
  // Plant in the path of Pump's page back to page 2; Valve and Motor hold
  // nothing and link nowhere.
  const std::multimap<std::string, int> links = links_of(path);
  const std::multimap<std::string, int> expected{{"Plant", 2}, {"Plant", 2}, {"Pump", 3}};
  EXPECT_EQ(links, expected);
}

TEST(PdfExport, TheSameRequestGivesTheSameBytesAndUnknownSchemesDrawInTheFirst) {
  Exported exported(nested());
  const TitleBlock block{"Plant", "Ann", std::nullopt, std::nullopt, 1};
  const auto first = exported.pdf(block, std::nullopt, 0);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(exported.pdf(block, std::nullopt, 0), first);
  EXPECT_EQ(exported.pdf(block, std::nullopt, 200), first);
  const auto other = exported.pdf(block, std::nullopt, 3);
  ASSERT_TRUE(other.has_value());
  EXPECT_NE(*other, *first);
}

TEST(PdfExport, ItsOwnRefusalsCarryTheirOwnWords) {
  // A block this far out lies where 32-bit floats are 2048 apart: the block,
  // its frame and everything it draws round onto one point, and the scope
  // has no extent.
  constexpr std::int32_t FAR = 1'365'333'330;
  Exported far(content_of({{1, 0, "", {FAR, FAR}}}));
  const auto lost = far.pdf(TitleBlock{"Far", "Ann", std::nullopt, std::nullopt, 1}, std::nullopt);
  ASSERT_FALSE(lost.has_value());
  EXPECT_EQ(lost.error().message(), "the rendered scope has no extent");

  // A title font without bound leaves the title block's band, and so the
  // page, without a size.
  Exported unbounded{Content{}};
  unbounded.theme.font_sizes.title = std::numeric_limits<float>::infinity();
  const auto degenerate = unbounded.pdf(TitleBlock{}, std::nullopt);
  ASSERT_FALSE(degenerate.has_value());
  EXPECT_EQ(degenerate.error().message(), "the page size is degenerate");
}

// Forwards to a shaper, counting the texts laid out: a refused export lays
// out none. Asking for the face is no drawing: the texts are weighed in it
// before anything is drawn.
class CountingLayout final : public paint::TextLayout {
 public:
  explicit CountingLayout(paint::TextLayout& inner) : inner_(inner) {}
  paint::FaceIndex typeface() const override { return inner_.typeface(); }
  paint::SharedLayout layout(std::string_view text, const paint::Font& font, float max_width) override {
    ++calls;
    return inner_.layout(text, font, max_width);
  }
  mutable std::size_t calls = 0;

 private:
  paint::TextLayout& inner_;
};

TEST(PdfExport, ADiagramPastThePageOrBlockLimitIsRefusedBeforeAnyPageIsDrawn) {
  // Three pages (the top level, Plant, Pump), each drawing two blocks.
  Exported exported(nested());
  const Plan plan = plan::descend(exported.index.view(exported.document), {}, "");
  EXPECT_EQ(plan.pages.size(), 3u);
  EXPECT_EQ(plan.blocks, 6u);
  struct Case {
    Limits limits;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {{3, 6}, std::nullopt},
      {{2, 6}, "the diagram needs 3 pages, more than the 2 a PDF export may have"},
      {{3, 5}, "the diagram's pages hold 6 blocks, more than the 5 a PDF export may draw"},
      {{2, 5}, "the diagram needs 3 pages, more than the 2 a PDF export may have"},
  };
  for (const Case& c : cases) {
    CountingLayout layout(exported.shaper);
    PdfRequest request{TitleBlock{"Plant", "Ann", std::nullopt, std::nullopt, 1}, std::nullopt,
                       exported.index.view(exported.document), exported.theme, layout, 0};
    request.limits = c.limits;
    const auto bytes = export_pdf(request);
    if (!c.refusal) {
      ASSERT_TRUE(bytes.has_value()) << bytes.error().text;
      EXPECT_GT(layout.calls, 0u);
      continue;
    }
    ASSERT_FALSE(bytes.has_value()) << *c.refusal;
    EXPECT_EQ(bytes.error().message(), *c.refusal);
    EXPECT_EQ(layout.calls, 0u) << *c.refusal;  // nothing measured, so nothing drawn
  }
}

TEST(PdfExport, AnEmptyDocumentIsOneSmallestPageWithAnEmptyTitle) {
  if (!has("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
  Exported exported{Content{}};
  const auto bytes = exported.pdf(TitleBlock{}, std::nullopt);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
  TempFile pdf(".pdf");
  pdf.write(*bytes);
  const testing::Run info = run("pdfinfo " + pdf.path().string());
  EXPECT_NE(info.output.find("Pages:           1"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Page size:       288 x 216 pts"), std::string::npos) << info.output;
  EXPECT_EQ(info.output.find("Author:"), std::string::npos) << info.output;
  if (has("qpdf")) {
    EXPECT_EQ(run("qpdf --check " + pdf.path().string()).status, 0);
  }
}

TEST(PdfExport, TheDriversGridIsOneValidPage) {
  for (const char* tool : {"qpdf", "pdfinfo"})
    if (!has(tool)) GTEST_SKIP() << tool << " is not installed";
  Exported exported(doc::fixtures::build_scale(6));
  const auto bytes = exported.pdf(TitleBlock{"scale", "driver", std::nullopt, std::nullopt, 0}, std::nullopt);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
  TempFile pdf(".pdf");
  pdf.write(*bytes);
  EXPECT_EQ(run("qpdf --check " + pdf.path().string()).status, 0);
  const testing::Run info = run("pdfinfo " + pdf.path().string());
  EXPECT_NE(info.output.find("Pages:           1"), std::string::npos) << info.output;
}

}  // namespace
}  // namespace tavrendol::export_::pdf
