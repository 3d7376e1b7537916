// The PDF writer: its lexical forms, its refusals, and whole documents read
// back by real PDF readers (qpdf and poppler's tools).

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/base64.hpp"
#include "export/pdf/bridge.hpp"
#include "export/pdf/document.hpp"
#include "export/pdf/font.hpp"
#include "export/pdf/format.hpp"
#include "export/pdf/svg_parse.hpp"
#include "export/tests/memo_run.hpp"
#include "export/tests/pdf_test_support.hpp"
#include "paint/font.hpp"

namespace tavrendol::export_::pdf {
namespace pdf_writer_cases {

using paint::FaceIndex;
using testing::TempFile;
using testing::run;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// The table pins the written form: no exponent even for 1e9 or -4e-5, and -0, NaN and both
// infinities all become "0". 1234567.9f is stored as 1234567.875, the nearest float with spacing
// 0.125, so "1234567.88" is that stored value rounded, not the literal.
TEST(PdfFormat, NumbersArePlainDecimalsAndNeverNonFinite) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {15.0f, "15"},         {-7.5f, "-7.5"},        {0.1f, "0.1"},  {2.0f / 3.0f, "0.6667"},
      {0.00999f, "0.00999"}, {-4e-5f, "-0.00004"},   {1e9f, "1000000000"}, {1234567.9f, "1234567.88"}, {123.456789f, "123.457"},
      {-0.0f, "0"},          {NaN, "0"},             {INF, "0"},     {-INF, "0"},
  };
  // Streaming the value labels which row failed.
  for (const Case& c : cases) EXPECT_EQ(pdf::number_text(c.value), c.text) << c.value;
}

// The memo writes what write_number writes: for the edge values, for
// numbers met again after others took their slot, and for a long random
// run drawn from a small pool (most met again) and from all floats.
TEST(PdfFormat, TheNumberMemoWritesWhatTheFormatterWrites) {
  const float edges[] = {
      0.0f, -0.0f, NaN, INF, -INF, 15.0f, -7.5f, 2.0f / 3.0f, 0.00999f, 0.01f, -4e-5f, 99.99995f, 1e9f,
      1234567.9f, std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
      // Past the fifteen characters a slot keeps.
      -123456789.25f, 3e20f,
  };
  NumberMemo memo;
  char memoed[MAX_NUMBER_LENGTH];
  char formatted[MAX_NUMBER_LENGTH];
  // Returning an AssertionResult puts both texts in the failure message, so a mismatch shows the
  // memo's output beside the formatter's.
  auto same = [&](float value) {
    const std::string a(memoed, memo.write(memoed, value));
    const std::string b(formatted, write_number(formatted, value));
    return a == b ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << a << " ≠ " << b;
  };
  // The edges are written three times. The first round fills memo slots and later rounds read them
  // back, so a slot that stored the wrong text fails in round one or two rather than passing
  // unnoticed.
  for (int round = 0; round < 3; ++round)
    for (const float value : edges) ASSERT_TRUE(same(value)) << value << " round " << round;

  // ASSERT stops at the first mismatch and reports its index, so one bad slot does not flood the
  // output over the whole run.
  const std::vector<float> run = export_::testing::memo_run();
  for (std::size_t i = 0; i < run.size(); ++i) ASSERT_TRUE(same(run[i])) << "at " << i;
}

TEST(PdfFormat, TextStringsEscapeDelimitersAndUseUtf16ForNonAscii) {
  struct Case {
    std::string text;
    std::string written;
  };
  // Non-ASCII text is written as UTF-16BE after the FE FF mark. For 😀 (U+1F600), 0x1F600 − 0x10000
  // = 0xF600 gives the high surrogate 0xD800 + 0x3D = D83D and the low surrogate 0xDC00 + 0x200 =
  // DE00.
  const Case cases[] = {
      {"plain", "(plain)"},
      {"a(b)c\\d", "(a\\(b\\)c\\\\d)"},
      {"line\rbreak\n", "(line\\rbreak\\n)"},
      {"…", std::string("(\xFE\xFF\x20\x26)")},
      // U+0128 holds the byte 0x28, "(", which must be escaped inside UTF-16.
      {"Ĩ", std::string("(\xFE\xFF\x01\\\x28)")},
      {"😀", std::string("(\xFE\xFF\xD8\x3D\xDE\x00)", 8)},
  };
  // The emoji row passes an explicit length of 8 because its last code unit contains a 0x00 byte,
  // which would otherwise end the std::string early.
  for (const Case& c : cases) {
    std::string out;
    pdf::append_text_string(out, c.text);
    EXPECT_EQ(out, c.written) << c.text;
  }
  std::string name;
  // A space becomes #20, and a literal '#' is itself escaped as #23, so the name cannot be misread
  // as an escape.
  pdf::append_name(name, "Roboto Regular#1");
  EXPECT_EQ(name, "/Roboto#20Regular#231");
}

TEST(PdfDocument, PageSizesMustBeFiniteAndPositive) {
  PdfDocument pdf;
  // The refused sizes are a zero side, a negative side, NaN and infinity, one for each way a side
  // can fail.
  const std::pair<float, float> refused[] = {{0.0f, 10.0f}, {10.0f, -1.0f}, {NaN, 10.0f}, {10.0f, INF}};
  for (auto [w, h] : refused) {
    auto page = pdf.start_page(w, h);
    ASSERT_FALSE(page.has_value()) << w << " " << h;
    // start_page returns an expected-like value whose error holds a variant, so the check names
    // the exact refusal kind.
    EXPECT_TRUE(std::holds_alternative<error::DegeneratePage>(page.error().value));
  }
  // A very thin, very tall page is still accepted: only non-finite or non-positive sides are
  // refused here.
  EXPECT_TRUE(pdf.start_page(0.5f, 14400.0f).has_value());
  EXPECT_EQ((Error{error::DegeneratePage{0.0f, 10.0f}}.message()), "the page size 0 × 10 is not a finite positive size");
}

TEST(PdfDocument, LinkRectanglesMustBeFiniteAndNonEmpty) {
  struct Case {
    float x0, y0, x1, y1;
    bool accepted;
  };
  // Corners must be ordered, with x1 > x0 and y1 > y0, so equal or reversed corners are refused
  // just like non-finite ones.
  const Case cases[] = {{0, 0, 10, 10, true},  {0, 0, 0, 10, false},  {5, 0, 1, 10, false},
                        {0, 5, 10, 1, false},  {NaN, 0, 10, 10, false}, {0, 0, INF, 10, false}};
  for (const Case& c : cases)
    EXPECT_EQ(make_link(c.x0, c.y0, c.x1, c.y1, 0, "x").has_value(), c.accepted) << c.x0 << c.y0 << c.x1 << c.y1;
}

TEST(PdfDocument, DestinationsBeyondTheLastPageAreRefused) {
  PdfDocument pdf;
  PdfPage page = *pdf.start_page(100, 100);
  // make_link accepts page index 3 although only one page exists. The check waits for serialise,
  // which knows the page count, and reports NoSuchPage{3, 1}.
  page.links.push_back(*make_link(0, 0, 10, 10, 3, "far"));
  pdf.finish_page(std::move(page));
  auto bytes = pdf.serialise();
  ASSERT_FALSE(bytes.has_value());
  EXPECT_EQ(bytes.error(), (Error{error::NoSuchPage{3, 1}}));

  PdfDocument outlined;
  outlined.finish_page(*outlined.start_page(100, 100));
  // "child" names page index 1 when only page 0 exists, so outlines are checked against the page
  // count just as links are.
  outlined.set_outline(Outline{{"top", 0, 0}, {"child", 1, 1}});
  EXPECT_FALSE(outlined.serialise().has_value());
}

TEST(PdfFont, EveryCompiledInFaceLoadsWithItsOutlineFormat) {
  const std::pair<FaceIndex, OutlineFormat> faces[] = {{FaceIndex::Roboto, OutlineFormat::TrueType},
                                                       {FaceIndex::Forum, OutlineFormat::TrueType},
                                                       {FaceIndex::Iosevka, OutlineFormat::TrueType},
                                                       {FaceIndex::Excalifont, OutlineFormat::Cff}};
  // Beyond the outline format, a glyph count above 100 and a non-empty PostScript name show the
  // face was actually parsed.
  for (auto [face, format] : faces) {
    auto font = PdfFont::load(face);
    ASSERT_TRUE(font.has_value()) << static_cast<int>(face) << ": " << font.error().message();
    EXPECT_EQ((*font)->info().format, format);
    EXPECT_GT((*font)->info().glyph_count, 100);
    EXPECT_FALSE((*font)->info().postscript_name.empty());
  }
}

TEST(PdfFont, BytesThatAreNotAnEmbeddableFaceAreRefused) {
  // face_bytes is the compiled-in Roboto; each bad input below is a copy or a prefix of it.
  const std::span<const std::uint8_t> roboto = paint::face_bytes(FaceIndex::Roboto);
  std::vector<std::uint8_t> collection(roboto.begin(), roboto.end());
  // Overwriting the first four bytes with the "ttcf" tag makes the file look like a font
  // collection.
  std::memcpy(collection.data(), "ttcf", 4);
  // The loop below scans thirteen 16-byte table records after the 12-byte OpenType header,
  // covering offsets 12 to 204. Each record begins with its 4-byte tag.
  std::vector<std::uint8_t> no_outlines(roboto.begin(), roboto.end());
  // Rename the glyf table: nothing is left to draw with.
  for (std::size_t i = 12; i + 4 <= 12 + 16 * 13; i += 16)
    if (std::memcmp(no_outlines.data() + i, "glyf", 4) == 0) std::memcpy(no_outlines.data() + i, "xxxx", 4);
  // At fourteen bytes this input is longer than the eight-byte prefix refused as too short, so its
  // refusal comes from the signature check.
  const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', '!', '!', '!', '!'};
  struct Case {
    std::span<const std::uint8_t> bytes;
    const char* why;
  };
  // The 400-byte prefix keeps a whole directory, but that directory's tables point past byte 400.
  const Case cases[] = {
      {roboto.first(8), "the file is too short for a table directory"},
      {roboto.first(400), "a table lies outside the file"},
      {collection, "font collections are not embedded"},
      {no_outlines, "the font has neither TrueType nor CFF outlines"},
      {text, "the file is not an OpenType or TrueType font"},
  };
  for (const Case& c : cases) {
    auto info = read_face(c.bytes);
    ASSERT_FALSE(info.has_value()) << c.why;
    // Both sides are compared as FontRefused messages, so the test pins the wording a user would
    // see.
    EXPECT_EQ(info.error().message(), (Error{error::FontRefused{c.why}}.message()));
  }
}

TEST(PdfFont, ShownTextAdvancesByTheShapersAmounts) {
  auto font = *PdfFont::load(FaceIndex::Roboto);
  std::string content;
  font->append_shown(content, "AV");  // kerned in Roboto
  EXPECT_TRUE(content.starts_with("[<")) << content;
  EXPECT_TRUE(content.ends_with("] TJ\n")) << content;
  // A kerning pair moves the second glyph: an adjustment number between them.
  EXPECT_NE(content.find(">4"), std::string::npos) << content;
  // used() records the distinct glyphs shown: A and V make 2.
  EXPECT_EQ(font->used().size(), 2u);
  std::string nothing;
  // Empty text writes nothing at all, not even an empty TJ array.
  font->append_shown(nothing, "");
  EXPECT_EQ(nothing, "");
}

// A fixture document: three pages, a link from the first to the last, an
// outline, metadata, text in each face, a PNG with alpha and a nested SVG.
std::vector<std::uint8_t> fixture_pdf() {
  PdfDocument pdf;
  PdfPage first = *pdf.start_page(400, 300);
  PdfSurface& s = first.surface;
  s.set_fill(Rgb{1, 0, 0});
  s.rect(0, 0, 50, 40);
  s.fill();
  s.set_fill(Rgb{0, 0, 0});
  const FaceIndex faces[] = {FaceIndex::Roboto, FaceIndex::Forum, FaceIndex::Iosevka, FaceIndex::Excalifont};
  const char* words[] = {"Roboto words…", "Forum (serif)", "Iosevka mono", "Excalifont hand"};
  // Each face's line is drawn 30 points below the last, at y = 80, 110, 140 and 170.
  for (int i = 0; i < 4; ++i) s.text(*PdfFont::load(faces[i]), 14, 60, 80 + 30.0f * static_cast<float>(i), words[i]);
  // This link targets page index 2, the third page.
  first.links.push_back(*make_link(300, 10, 390, 40, 2, "Go to the last page"));
  pdf.finish_page(std::move(first));

  PdfPage second = *pdf.start_page(200, 200);
  // This builds a 4×4 RGBA image. The first 8 pixels, the top two rows, are opaque blue; the rest
  // are blue with alpha 64.
  std::vector<std::uint8_t> rgba(4 * 4 * 4);
  for (std::size_t i = 0; i < 16; ++i) {
    rgba[4 * i] = 0;
    rgba[4 * i + 1] = 0;
    rgba[4 * i + 2] = 255;
    rgba[4 * i + 3] = i < 8 ? 255 : 64;
  }
  auto image = *decode_png(testing::png_of(4, 4, rgba));
  // Scaled to 80×80, each source pixel covers 20×20 points. The opaque rows fill y 10–50 and the
  // faint rows y 50–90, which the pixel test samples at y 20 and y 80.
  second.surface.image(image, 10, 10, 80, 80);
  pdf.finish_page(std::move(second));

  PdfPage third = *pdf.start_page(300, 200);
  // The inner SVG is base64-encoded into a data URI on the outer SVG's image element, so drawing
  // the outer one exercises nested SVG.
  const std::string inner = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                            R"(<circle cx="5" cy="5" r="4" fill="#00ff00"/></svg>)";
  const std::string outer = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                            R"(<rect x="0" y="0" width="100" height="100" fill="#ffff00"/>)"
                            R"(<image x="10" y="10" width="80" height="80" href="data:image/svg+xml;base64,)" +
                            base::encode(std::span(reinterpret_cast<const std::uint8_t*>(inner.data()),
                                                           inner.size())) +
                            R"("/></svg>)";
  auto tree = parse_svg(outer);
  EXPECT_TRUE(tree.has_value());
  // The translation puts the 100×100 drawing at x 100–200, y 50–150. The inner image then spans
  // 110–190 by 60–140, and its circle is centred at (150, 100) with radius 32.
  third.surface.push_transform(Transform::translate(100, 50));
  EXPECT_TRUE(draw_render_tree(third.surface, *tree, 100, 100).has_value());
  third.surface.pop_transform();
  pdf.finish_page(std::move(third));

  // The outline names pages 0, 1 and 2, all of which exist, so serialise accepts it.
  pdf.set_outline(Outline{{"Fixture “diagram”", 0, 0}, {"Image page", 1, 1}, {"SVG page", 2, 1}});
  pdf.set_metadata(Metadata{"Fixture “diagram”", "tavrendol-export", "fixture-id", {"Ada Author"},
                            std::string("rev 3 — tests")});
  auto bytes = pdf.serialise();
  EXPECT_TRUE(bytes.has_value()) << bytes.error().message();
  // On failure an empty vector is returned, so the readers' tests still run and fail visibly
  // instead of crashing.
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// The fixture is written once per suite into one temporary file that every RealReaders test reads.
class RealReaders : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The file is held through a static pointer so it outlives the individual test objects;
    // TearDownTestSuite deletes it.
    pdf_ = new TempFile(".pdf");
    pdf_->write(fixture_pdf());
  }
  static void TearDownTestSuite() {
    delete pdf_;
    pdf_ = nullptr;
  }
  static std::string path() { return pdf_->path().string(); }
  static TempFile* pdf_;
};
TempFile* RealReaders::pdf_ = nullptr;

TEST_F(RealReaders, QpdfFindsNoFault) {
  const testing::Run r = run("qpdf --check " + path());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("No syntax or stream encoding errors found"), std::string::npos) << r.output;
}

TEST_F(RealReaders, PdfinfoShowsPagesSizesAndMetadata) {
  // Asking for pages 1 to 3 makes pdfinfo print each page size. The padded labels match pdfinfo's
  // fixed column layout.
  const testing::Run r = run("pdfinfo -f 1 -l 3 " + path());
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("Pages:           3"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Page    1 size:  400 x 300 pts"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Page    2 size:  200 x 200 pts"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Title:           Fixture “diagram”"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Author:          Ada Author"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Creator:         tavrendol-export"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Subject:         rev 3 — tests"), std::string::npos) << r.output;
}

TEST_F(RealReaders, PdftotextExtractsTheTextOfEveryFace) {
  // "-" sends the text to standard output, and UTF-8 encoding lets "…" compare byte for byte.
  const testing::Run r = run("pdftotext -f 1 -l 1 -enc UTF-8 " + path() + " -");
  ASSERT_EQ(r.status, 0);
  for (const char* word : {"Roboto words…", "Forum (serif)", "Iosevka mono", "Excalifont hand"})
    EXPECT_NE(r.output.find(word), std::string::npos) << word << " in:\n" << r.output;
}

TEST_F(RealReaders, LinksCarryTheirAlternativeTextAndTargetALaterPage) {
  const testing::Run r = run("qpdf --json=2 --json-key=qpdf " + path());
  ASSERT_EQ(r.status, 0);
  // The JSON without its line breaks and indentation.
  std::string json;
  // Each newline and the spaces after it are dropped. For example, "[\n    \"/Dest\"" becomes
  // "[\"/Dest\"", while spaces inside a line stay.
  for (std::size_t i = 0; i < r.output.size(); ++i) {
    if (r.output[i] != '\n') {
      json.push_back(r.output[i]);
      continue;
    }
    while (i + 1 < r.output.size() && r.output[i + 1] == ' ') ++i;
  }
  // qpdf's JSON v2 marks strings decoded as Unicode text with the "u:" prefix.
  const std::size_t contents = json.find("\"/Contents\": \"u:Go to the last page\"");
  ASSERT_NE(contents, std::string::npos) << json.substr(0, 3000);
  // The destination names the third page object at its top (y = its height).
  const testing::Run pages = run("qpdf --show-pages " + path());
  const std::size_t third = pages.output.find("page 3: ");
  ASSERT_NE(third, std::string::npos) << pages.output;
  // The object number is taken from just after "page 3: " (eight characters) up to the next space;
  // for "page 3: 9 0 R" this gives "9".
  const std::string object = pages.output.substr(third + 8, pages.output.find(' ', third + 8) - third - 8);
  // The /XYZ destination gives a left of 0, a top of 200 (the third page's height) and a null
  // zoom.
  const std::string dest = "\"/Dest\": [\"" + object + " 0 R\",\"/XYZ\",0,200,null]";
  const std::size_t annotation_end = json.find('}', contents);
  // The search starts at the brace opening the annotation that holds /Contents, and a match counts
  // only before that dictionary's first closing brace.
  const std::size_t found = json.find(dest, json.rfind('{', contents));
  EXPECT_TRUE(found != std::string::npos && found < annotation_end) << dest << "\n" << json.substr(contents - 200, 600);
}

// The colour of one pixel of a rendered page.
std::array<int, 3> pixel(const std::string& pdf, int page, int x, int y) {
  TempFile out(".ppm");
  // The stem drops ".ppm" because pdftoppm with -singlefile appends that suffix itself, so the
  // output lands on the temporary file's path.
  const std::string stem = out.path().string().substr(0, out.path().string().size() - 4);
  // At 72 dpi one pixel is one point, so page coordinates can be used as pixel coordinates.
  run("pdftoppm -r 72 -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " " + pdf + " " + stem);
  const std::vector<std::uint8_t> ppm = out.read();
  // P6\n<w> <h>\n255\n then RGB rows.
  std::size_t at = 0;
  // The field index starts at -1 so the "6" of "P6" is skipped. Whitespace advances to the next
  // field only once the current one holds digits. For "P6\n4 3\n255\n" this reads 4, 3 and 255,
  // then stops with `at` on the first pixel byte.
  int fields[3] = {0, 0, 0};
  int field = -1;
  while (at < ppm.size() && field < 3) {
    const char c = static_cast<char>(ppm[at++]);
    if (c >= '0' && c <= '9') {
      if (field < 0) continue;
      fields[field] = fields[field] * 10 + (c - '0');
    } else if ((c == ' ' || c == '\n') && field >= -1) {
      if (field == -1 || fields[field] > 0) ++field;
    }
  }
  const std::size_t index = at + 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(fields[0]) + static_cast<std::size_t>(x));
  // A short or empty file, for example when rendering failed, yields -1 components instead of
  // reading out of range.
  if (index + 2 >= ppm.size()) return {-1, -1, -1};
  return {ppm[index], ppm[index + 1], ppm[index + 2]};
}

TEST_F(RealReaders, PdftoppmPaintsTopLeftShapesInTheTopLeftPixels) {
  // The red rectangle spans 0–50 by 0–40, so (2, 2) is red and (60, 2) shows the white page.
  EXPECT_EQ(pixel(path(), 1, 2, 2), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(pixel(path(), 1, 60, 2), (std::array<int, 3>{255, 255, 255}));
  // The PNG's opaque upper half is blue, its faint lower half nearly white.
  EXPECT_EQ(pixel(path(), 2, 50, 20), (std::array<int, 3>{0, 0, 255}));
  const auto faint = pixel(path(), 2, 50, 80);
  // Blue at alpha 64 over white leaves red near 255 × (1 − 64/255) ≈ 191, above 150, while blue
  // stays 255.
  EXPECT_GT(faint[0], 150);
  EXPECT_EQ(faint[2], 255);
  // The nested SVG's green circle in the middle of the yellow square.
  EXPECT_EQ(pixel(path(), 3, 105, 55), (std::array<int, 3>{255, 255, 0}));
  EXPECT_EQ(pixel(path(), 3, 150, 100), (std::array<int, 3>{0, 255, 0}));
}

TEST(PdfDocument, LargePagesAreCompressedAsTheyAreDrawn) {
  // Far more content than the surface holds as text before compressing.
  auto draw = [](PdfSurface& s) {
    for (int i = 0; i < 40000; ++i) {
      s.set_fill(Rgb{static_cast<float>(i % 7) / 7.0f, 0.5f, 0.25f});
      s.rect(static_cast<float>(i % 200), static_cast<float>(i / 200), 0.5f, 0.5f);
      s.fill();
    }
  };
  // A surface built without a level keeps its content as plain text, which serves as the reference
  // for the compressed page.
  PdfSurface text(300, 300);
  draw(text);
  text.finish();
  ASSERT_GT(text.content().size(), 1000000u);

  PdfDocument pdf;
  PdfPage page = *pdf.start_page(300, 300);
  draw(page.surface);
  pdf.finish_page(std::move(page));
  TempFile file(".pdf");
  file.write(*pdf.serialise());
  EXPECT_EQ(run("qpdf --check " + file.path().string()).status, 0);
  // The page's content, decompressed by qpdf, is exactly the text.
  const testing::Run pages = run("qpdf --show-pages " + file.path().string());
  // "page 1: 4 0 R\n  content:\n    5 0 R\n"
  const std::size_t at = pages.output.find("content:");
  ASSERT_NE(at, std::string::npos) << pages.output;
  // The stream's object reference starts at the first character after "content:" (eight
  // characters) that is not a space or newline.
  const std::size_t from = pages.output.find_first_not_of(" \n", at + 8);
  const std::string object = pages.output.substr(from, pages.output.find(' ', from) - from);
  // --filtered-stream-data decompresses the stream, so equality shows that compressing while
  // drawing emits exactly the plain operators.
  const testing::Run stream =
      run("qpdf --show-object=" + object + " --filtered-stream-data " + file.path().string());
  EXPECT_EQ(stream.output, text.content());
}

// A page that takes zlib's state from the page before writes the stream a
// fresh state would: the state is handed on once, only when finished, and a
// state of another level is not used.
TEST(PdfSurface, AHandedOnDeflaterCompressesAsAFreshOne) {
  auto draw = [](PdfSurface& s, int shift) {
    for (int i = 0; i < 3000; ++i) s.rect(static_cast<float>((i + shift) % 97), static_cast<float>(i / 97), 1, 1);
    s.fill();
  };
  auto stream = [](const PdfSurface& s) {
    std::string all;
    for (const std::string& piece : s.compressed()) all += piece;
    return all;
  };
  // `before` always uses level 1, so at level 1 its state is reused and at level 6 the state has
  // another level and goes unused. Both cases must match a fresh surface.
  for (const int level : {1, 6}) {
    PdfSurface fresh(100, 100, level);
    draw(fresh, 0);
    fresh.finish();

    PdfSurface before(100, 100, 1);
    draw(before, 5);
    EXPECT_EQ(before.take_spare(), nullptr);  // not finished yet
    before.finish();
    PdfSurface::Spare spare = before.take_spare();
    ASSERT_NE(spare, nullptr);
    // A second take returns null, because the state is handed on only once.
    EXPECT_EQ(before.take_spare(), nullptr);

    PdfSurface after(100, 100, level, std::move(spare));
    draw(after, 0);
    after.finish();
    EXPECT_EQ(after.deflate_error(), 0);
    EXPECT_EQ(stream(after), stream(fresh)) << level;
    EXPECT_NE(stream(after), stream(before));
  }
  // Without compression there is nothing to hand on.
  PdfSurface plain(100, 100);
  plain.finish();
  EXPECT_EQ(plain.take_spare(), nullptr);
}

TEST(PdfDocument, EqualInputGivesEqualBytes) {
  const std::vector<std::uint8_t> a = fixture_pdf(), b = fixture_pdf();
  EXPECT_EQ(a, b);
  const std::string text(a.begin(), a.end());
  // No CreationDate is written, so the output does not depend on when it was made, while an /ID
  // array is still present.
  EXPECT_EQ(text.find("CreationDate"), std::string::npos);
  EXPECT_NE(text.find("/ID [<"), std::string::npos);
}

}  // namespace
}  // namespace tavrendol::export_::pdf
