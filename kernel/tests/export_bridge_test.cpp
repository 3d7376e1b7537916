/*
 * Tests the export action as the dispatcher runs it. Each Export action pushes one handoff::File
 * onto the session, holding an SVG text, a PNG carrying the same SVG text, or PDF bytes. Expected
 * SVGs come from rendering the scope on view directly, and expected PDFs from export requests
 * built by hand, so the bridge is compared against the export libraries called without it.
 * Standing captures the head revision, trail, undo depth and store rows, letting tests show that
 * exporting a selection or a refused export changes none of them. CaptureSink and Captured collect
 * log lines so that refusals, and the reuse of the session's laid courses, can be seen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "export/svg/level.hpp"
#include "export/tests/pdf_test_support.hpp"
#include "kernel/dispatch.hpp"
#include "kernel/export_bridge.hpp"
#include "kernel/history_walk.hpp"
#include "kernel/tests/grid_session.hpp"
#include "store/stamp/stamp.hpp"

namespace tavrendol::kernel {
namespace export_bridge_cases {

using namespace testing;
using base::CaptureSink;
using base::Level;
using doc::BlockId;
using doc::Rev;
using editor::model::ShapeId;
using editor::model::ShapeKind;
using export_::pdf::testing::run;
using export_::pdf::testing::TempFile;
using store::memory::Memory;

// Only block shapes are built here; the selection tests use grid ids 2 and 3, and 99, which names
// no block.
ShapeId block_shape(std::uint32_t id) { return ShapeId{ShapeKind::Block, id}; }

// The one file an export action hands out, run through the dispatcher.
handoff::File exported(Session& s, std::uint8_t format, std::optional<std::vector<ShapeId>> shapes = std::nullopt) {
  // Counting handoffs before and after checks that exactly one file is handed out per export.
  const std::size_t before = s.handoffs.size();
  dispatch(s, tools::Transition{tools::Action{tools::action::Export{format, std::move(shapes)}}}, roboto());
  EXPECT_EQ(s.handoffs.size(), before + 1);
  const auto* file = std::get_if<handoff::File>(&s.handoffs.back().value);
  EXPECT_NE(file, nullptr);
  // Returns an empty file when the last handoff is not a file, so the failed expectation above is
  // reported instead of a crash.
  return file ? *file : handoff::File{};
}

// The scope on view exported directly.
std::string scope_svg(Session& s) {
  // Indexes the value on view first, since render_svg reads that index together with the path and
  // presentation.
  s.index.view(s.on_view());
  return export_::svg::render_svg(s.theme, roboto(), s.on_view(), s.index, s.path.ids, s.presentation);
}

// The width of the view box of an SVG text.
float view_width(const std::string& svg) {
  const std::size_t at = svg.find("viewBox=\"");
  // NaN makes every comparison against a missing view box fail.
  if (at == std::string::npos) return NAN;
  float x = 0, y = 0, w = 0, h = 0;
  // Skips the nine characters of viewBox=" and reads four numbers; only the third, the width, is
  // returned.
  std::sscanf(svg.c_str() + at + 9, "%f %f %f %f", &x, &y, &w, &h);
  return w;
}

// What the session's history and store hold, to see that an export leaves
// them alone.
struct Standing {
  std::uint64_t head;
  doc::Trail trail;
  std::size_t undo_points;
  std::size_t rows;
  // Defaulted equality compares all four fields, so one EXPECT_EQ covers each of them.
  friend bool operator==(const Standing&, const Standing&) = default;
};
Standing standing_of(const Session& s) {
  // A commit, undo point or stored row left behind by an export would change at least one of these
  // four values.
  return Standing{s.head().rev().value, s.history.trail(), s.undo.undoer().undos.size(), s.history.store()->rows().size()};
}

TEST(Export, SvgAndPngHandOutTheScopeOnViewUnderTheSheetsName) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  const std::string expected = scope_svg(s);

  const handoff::File svg = exported(s, 0);
  // A sheet with no name hands the file out under an empty name.
  EXPECT_EQ(svg.name, "");
  EXPECT_EQ(svg.content, ExportedFile(exported::Svg{expected}));
  // The PNG content carries the same SVG text as the SVG export.
  EXPECT_EQ(exported(s, 1).content, ExportedFile(exported::Png{expected}));
  // A byte that names no format exports SVG.
  EXPECT_EQ(exported(s, 9).content, ExportedFile(exported::Svg{expected}));

  s.sheet.name = "plan.svg";
  EXPECT_EQ(exported(s, 0).name, "plan.svg");
}

TEST(Export, ASelectionThatCopiesToNothingExportsTheScope) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  const std::string expected = scope_svg(s);
  // An empty selection and one of an unknown block both copy nothing, so the export falls back to
  // the whole scope.
  EXPECT_EQ(exported(s, 0, std::vector<ShapeId>{}).content, ExportedFile(exported::Svg{expected}));
  EXPECT_EQ(exported(s, 0, std::vector<ShapeId>{block_shape(99)}).content, ExportedFile(exported::Svg{expected}));
  // Icons alone copy nothing either.
  EXPECT_EQ(exported(s, 1, std::vector<ShapeId>{ShapeId{ShapeKind::Icon, 2}}).content,
            ExportedFile(exported::Png{expected}));
}

TEST(Export, ASelectionIsPastedIntoAScratchDocumentAndLeavesTheSessionAlone) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  const std::string scope = scope_svg(s);
  // Taken before the export so anything the scratch paste left in history or store shows as a
  // difference.
  const Standing before = standing_of(s);
  const handoff::File one = exported(s, 0, std::vector<ShapeId>{block_shape(2)});
  const auto* svg = std::get_if<exported::Svg>(&one.content);
  ASSERT_NE(svg, nullptr);
  EXPECT_NE(svg->text, scope);
  // One adder is narrower than the container with all four.
  EXPECT_LT(view_width(svg->text), view_width(scope));
  // A lower bound that rules out an empty or near-empty drawing of the one block.
  EXPECT_GT(view_width(svg->text), 120.0f);
  EXPECT_EQ(standing_of(s), before);
  // Pasting into the scratch document handed nothing else out.
  EXPECT_EQ(s.handoffs.size(), 1u);
  // The same selection exports the same text again: nothing of it stayed.
  EXPECT_EQ(exported(s, 0, std::vector<ShapeId>{block_shape(2)}).content, one.content);
}

TEST(Export, AnOldRevisionOnViewIsWhatEveryFormatShows) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  // Two moves add revisions, so revision 2 shows the blocks before they moved.
  move_block(s, 2, 4.0f);
  move_block(s, 3, 4.0f);
  const std::string head = scope_svg(s);
  view_rev(s, Rev{2});
  ASSERT_TRUE(s.viewed.has_value());
  const std::string old = scope_svg(s);
  ASSERT_NE(old, head);
  // The SVG export follows the revision on view, not the head.
  EXPECT_EQ(exported(s, 0).content, ExportedFile(exported::Svg{old}));

  const handoff::File pdf = exported(s, 2);
  const auto* bytes = std::get_if<exported::Pdf>(&pdf.content);
  ASSERT_NE(bytes, nullptr);
  TempFile file(".pdf");
  file.write(bytes->bytes);
  const auto info = run("pdfinfo " + file.path().string());
  // pdfinfo is an external tool; without it the test is skipped, not failed.
  if (info.status != 0) GTEST_SKIP() << "pdfinfo is not installed";
  EXPECT_NE(info.output.find("Subject:"), std::string::npos);
  // The PDF's metadata names the viewed revision, so the PDF follows the view as well.
  EXPECT_NE(info.output.find("Rev 2 of"), std::string::npos) << info.output;
}

TEST(Export, APdfCoversEveryStructuredScopeWhateverTheList) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  // b900 inside b2 makes b2 a scope of its own page.
  ASSERT_TRUE(s.history
                  .submit(commit("Add", {created<BlockOp>(900, titled(2, "inner"))}),
                          store::handle::WriteContext{.author = ann(), .scope = {}, .scope_names = {},
                                                      .camera = {0.0f, 0.0f, 1.0f}})
                  .has_value());
  // Taken after the extra commit, so only the export itself is compared.
  const Standing before = standing_of(s);
  // The selection of b3 is passed but the PDF still covers every structured scope.
  const handoff::File pdf = exported(s, 2, std::vector<ShapeId>{block_shape(3)});
  const auto* bytes = std::get_if<exported::Pdf>(&pdf.content);
  ASSERT_NE(bytes, nullptr);
  ASSERT_FALSE(bytes->bytes.empty());
  EXPECT_EQ(standing_of(s), before);

  TempFile file(".pdf");
  file.write(bytes->bytes);
  const auto check = run("qpdf --check " + file.path().string());
  // A missing qpdf shows as status −1 or no output at all; the test is then skipped.
  if (check.status == -1 || check.output.empty()) GTEST_SKIP() << "qpdf is not installed";
  EXPECT_EQ(check.status, 0) << check.output;
  const auto info = run("pdfinfo " + file.path().string());
  const std::size_t at = info.output.find("Pages:");
  ASSERT_NE(at, std::string::npos) << info.output;
  // Two pages result although only b3 was selected; stoi skips the spaces after "Pages:".
  EXPECT_EQ(std::stoi(info.output.substr(at + 6)), 2) << info.output;
}

struct Captured {
  CaptureSink sink;
  // The sink is declared first, so it exists when installed here; previous keeps the sink it
  // replaced, and the destructor puts that one back at the end of the test.
  base::Sink* previous = base::install(&sink);
  ~Captured() { base::install(previous); }
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const auto& line : sink.lines())
      if (!line.is_span && line.level == Level::Error && line.target == EXPORT_TARGET) out.push_back(line.message);
    return out;
  }
};

// The PDF draws the courses the session shows for the value on view instead
// of laying every route again; they are the ones a fresh presentation lays,
// so the bytes are the same either way.
TEST(Export, APdfTakesTheCoursesTheSessionPresentsInsteadOfLayingThemAgain) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  // Lays the routes of the value on view into the presentation, so the session has courses to hand
  // over.
  s.presentation.refresh_routes(s.index.view(s.on_view()));
  auto lays = [](const CaptureSink& sink) {
    return std::ranges::any_of(sink.lines(), [](const CaptureSink::Line& l) {
      // Laying courses afresh opens this span, so finding it in the log shows routes were laid
      // again.
      return l.is_span && l.message == "enter present_document";
    });
  };
  {
    CaptureSink sink;
    // Scoped to this block so the sink is detached before the comparison below installs its own.
    base::ScopedSink scoped(sink);
    const handoff::File file = exported(s, 2);
    const auto* pdf = std::get_if<exported::Pdf>(&file.content);
    ASSERT_NE(pdf, nullptr);
    EXPECT_FALSE(pdf->bytes.empty());
    EXPECT_FALSE(lays(sink)) << "the session's courses are taken";
  }

  // The same request with the session's courses and without them.
  const doc::Document document = s.on_view();
  // A fresh index, so the request reads nothing cached in the session's own.
  doc::DocIndex index;
  auto pdf_with = [&](std::optional<editor::present::RouteGeometries> courses, bool& laid) {
    CaptureSink sink;
    std::vector<std::uint8_t> bytes;
    {
      base::ScopedSink scoped(sink);
      const export_::pdf::PdfRequest request{.title_block = s.sheet.title_block,
                                             .provenance = std::nullopt,
                                             .view = index.view(document),
                                             .theme = s.theme,
                                             .layout = roboto(),
                                             .courses = std::move(courses)};
      bytes = pdf_bytes(export_::pdf::export_pdf(request));
    }
    laid = lays(sink);
    return bytes;
  };
  bool laid = false;
  // Without courses the export lays its own and the span shows up.
  const std::vector<std::uint8_t> own = pdf_with(std::nullopt, laid);
  EXPECT_TRUE(laid);
  const std::vector<std::uint8_t> shared = pdf_with(s.presentation.courses_for(document), laid);
  EXPECT_FALSE(laid);
  ASSERT_FALSE(own.empty());
  // Identical bytes show that the session's courses are exactly the ones a fresh layout gives.
  EXPECT_EQ(shared, own);
}

// The PDF reads the session's index of the value on view rather than one of
// its own: after any steps of moves, deletions, undos and views of older
// revisions, it is the PDF of an index built afresh for the same value, with
// the courses laid afresh too.
TEST(Export, APdfReadThroughTheSessionsIndexIsThePdfOfAFreshIndex) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  // A fixed seed makes the sixteen steps the same on every run.
  std::mt19937 random(20261216);
  for (int step = 0; step < 16; ++step) {
    std::vector<std::uint32_t> blocks;
    for (const auto& [id, block] : s.on_view().blocks()) blocks.push_back(id.value);
    ASSERT_FALSE(blocks.empty());
    std::vector<std::uint32_t> routes;
    for (const auto& [id, route] : s.on_view().routes()) routes.push_back(id.value);
    // Six picks: 3 deletes a route when there is one, 0 undoes, 1 views an older revision, 2
    // returns to the head, and 4, 5, or 3 with no routes move a block.
    const std::uint32_t pick = random() % 6;
    if (pick == 3 && !routes.empty()) {
      const editor::model::Deletable route{editor::model::deletable::Route{doc::RouteId{routes[random() % routes.size()]}}};
      dispatch(s, tools::Transition{tools::Action{tools::action::Delete{route}}}, roboto());
    } else if (pick == 0) {
      dispatch(s, tools::Transition{tools::Action{tools::action::Undo{}}}, roboto());
    } else if (pick == 1) {
      const std::uint64_t head = s.head().rev().value;
      // Far enough back to be before some of the deletions.
      const doc::Rev older{random() % (head / 2 + 1)};
      dispatch(s, tools::Transition{tools::Action{tools::action::ViewRev{older}}}, roboto());
    } else if (pick == 2) {
      dispatch(s, tools::Transition{tools::Action{tools::action::ViewHead{}}}, roboto());
    } else {
      // Moves by one cell or back by two, so blocks drift both ways.
      const float cells = random() % 2 == 0 ? 1.0f : -2.0f;
      move_block(s, blocks[random() % blocks.size()], cells);
    }
    const handoff::File file = exported(s, 2);
    const auto* pdf = std::get_if<exported::Pdf>(&file.content);
    ASSERT_NE(pdf, nullptr);

    const doc::Rev rev{s.rev_on_view()};
    // Provenance is stamped from the viewed revision's stamp, the sheet name, the author name and
    // the tags at that revision, since the bytes must match exactly.
    const std::span<const std::string> tags = s.history.tags().of(rev.value);
    const store::stamp::Stamp stamp = store::stamp::Stamp::from(
        s.history.stamp_at(rev), s.sheet.name, s.author.name, std::vector<std::string>(tags.begin(), tags.end()));
    const doc::Document document = s.on_view();
    // Built afresh each step, unlike the session's index, which has seen every earlier step.
    doc::DocIndex fresh;
    const export_::pdf::PdfRequest request{.title_block = s.sheet.title_block,
                                           .provenance = stamp.provenance,
                                           .view = fresh.view(document),
                                           .theme = s.theme,
                                           .layout = roboto(),
                                           .scheme = s.sheet.scheme};
    const std::vector<std::uint8_t> expected = pdf_bytes(export_::pdf::export_pdf(request));
    ASSERT_FALSE(expected.empty()) << "step " << step;
    EXPECT_EQ(pdf->bytes, expected) << "step " << step;
  }
}

TEST(Export, AFailedPdfIsLoggedAndHandsOutNoBytes) {
  Captured log;
  // A failed result yields no bytes and logs one error prefixed with the format.
  EXPECT_TRUE(pdf_bytes(std::unexpected(export_::pdf::ExportError{"the page size is degenerate"})).empty());
  EXPECT_EQ(log.errors(), std::vector<std::string>{"Failed to export PDF: the page size is degenerate"});
  // A successful result passes its bytes through unchanged and logs nothing more.
  EXPECT_EQ(pdf_bytes(std::vector<std::uint8_t>{1, 2, 3}), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(log.errors().size(), 1u);
}

TEST(Export, EveryPdfRequestHandsOutExactlyOneFile) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  Captured log;
  dispatch(s, tools::Transition{tools::Action{tools::action::Export{2, std::nullopt}}}, roboto());
  ASSERT_EQ(s.handoffs.size(), 1u);
  const auto* file = std::get_if<handoff::File>(&s.handoffs[0].value);
  ASSERT_NE(file, nullptr);
  const auto* pdf = std::get_if<exported::Pdf>(&file->content);
  ASSERT_NE(pdf, nullptr);
  // Takes at most five leading bytes, so a short or empty output compares unequal instead of
  // reading past the end.
  const std::string head(pdf->bytes.begin(), pdf->bytes.begin() + std::min<std::size_t>(5, pdf->bytes.size()));
  // A PDF file begins with the %PDF- header.
  EXPECT_EQ(head, "%PDF-");
  EXPECT_TRUE(log.errors().empty());
}

// One scope of more blocks than an export may draw: both exports are refused
// and logged, each still hands out one (empty) file, and the document stays
// as it was.
TEST(Export, AScopeTooLargeToExportIsRefusedAndLogged) {
  // One more than the SVG level's block limit, so the single scope is just over it.
  constexpr std::uint32_t COUNT = export_::svg::MAX_LEVEL_BLOCKS + 1;
  std::vector<doc::OpCodes> ops;
  for (std::uint32_t id = 1; id <= COUNT; ++id) {
    doc::Block b = titled(0, "B");
    // Places blocks 200 to a row, 6 cells apart as 4-cell squares, so none overlap; for example,
    // id 201 sits at (6, 6).
    const auto x = static_cast<std::int32_t>(id % 200) * 6, y = static_cast<std::int32_t>(id / 200) * 6;
    b.rect = geom::GridRect::from_two_pos(x, y, x + 4, y + 4);
    ops.push_back(created<BlockOp>(id, b));
  }
  Memory m = Memory::make("a.tvd");
  Session s = on_canvas(Session::opening(attached(m, {commit("Many", std::move(ops))}), ann()));
  const Standing before = standing_of(s);
  Captured log;
  // Each refused export still hands out a file, with the empty content of its format.
  EXPECT_EQ(exported(s, 0).content, ExportedFile(exported::Svg{}));
  EXPECT_EQ(exported(s, 1).content, ExportedFile(exported::Png{}));
  EXPECT_EQ(exported(s, 2).content, ExportedFile(exported::Pdf{}));
  const std::string svg = "Failed to export SVG: the scope holds 15001 blocks, more than the 15000 an export may draw";
  const std::string pdf =
      "Failed to export PDF: the diagram's pages hold 15001 blocks, more than the 15000 a PDF export may draw";
  // The PNG refusal logs the SVG message, since PNG content is the SVG text.
  EXPECT_EQ(log.errors(), (std::vector<std::string>{svg, svg, pdf}));
  EXPECT_EQ(standing_of(s), before);
  // The last block is still there, so the refusal removed nothing.
  EXPECT_NE(s.on_view().block(BlockId{COUNT}), nullptr);
}

// A small document whose texts would draw gigabytes of glyph outlines: each
// title of 10 000 '@' is some 20 MB of paths. Refused like a scope of too
// many blocks, before anything is drawn, in the face the layout draws with.
TEST(Export, AScopeWhoseTextsWouldTakeTooManyBytesIsRefusedAndLogged) {
  std::vector<doc::OpCodes> ops;
  for (std::uint32_t id = 1; id <= 40; ++id) {
    // Forty blocks are few, but each title is 10 000 characters.
    doc::Block b = titled(0, std::string(10'000, '@'));
    const auto x = static_cast<std::int32_t>(id) * 10;
    // Blocks sit in one row, 10 cells apart and 8 wide.
    b.rect = geom::GridRect::from_two_pos(x, 0, x + 8, 4);
    ops.push_back(created<BlockOp>(id, b));
  }
  Memory m = Memory::make("a.tvd");
  Session s = on_canvas(Session::opening(attached(m, {commit("Titles", std::move(ops))}), ann()));
  const Standing before = standing_of(s);
  Captured log;
  EXPECT_EQ(exported(s, 0).content, ExportedFile(exported::Svg{}));
  EXPECT_EQ(exported(s, 1).content, ExportedFile(exported::Png{}));
  EXPECT_EQ(exported(s, 2).content, ExportedFile(exported::Pdf{}));
  // The messages continue with a size estimate, so only their opening is compared.
  ASSERT_EQ(log.errors().size(), 3u);
  const std::string svg = "Failed to export SVG: the scope's drawing may take ";
  EXPECT_EQ(log.errors()[0].substr(0, svg.size()), svg);
  // The PNG refusal repeats the SVG one word for word.
  EXPECT_EQ(log.errors()[1], log.errors()[0]);
  const std::string pdf = "Failed to export PDF: the diagram's pages may take ";
  EXPECT_EQ(log.errors()[2].substr(0, pdf.size()), pdf);
  EXPECT_EQ(standing_of(s), before);
}

}  // namespace
}  // namespace tavrendol::kernel
