// Reading the plain form of XML directly: which texts it takes, how its
// cursor walks them, and that an SVG read that way draws exactly what the
// general XML parser's reading of it draws.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/base64.hpp"
#include "export/pdf/bridge.hpp"
#include "export/pdf/plain_xml.hpp"
#include "export/pdf/svg_parse.hpp"

namespace tavrendol::export_::pdf {
namespace pdf_plain_xml_cases {

// Builds `depth` empty groups, each inside the one before: nested(2) is "<g><g></g></g>" and
// nested(0) is the empty string. Counting the document element as a level, nested(d) inside an
// <svg> is d + 1 levels deep.
std::string nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<g>";
  for (int i = 0; i < depth; ++i) text += "</g>";
  return text;
}

// Each text goes to plain_xml::plain under the same MAX_ELEMENT_NESTING bound that parsing uses.
// True marks a form the direct reader takes. False marks one it must refuse, which leaves the text
// to the general parser.
TEST(PlainXml, TakesOnlyTheFormItReadsAlike) {
  struct Case {
    const char* name;
    std::string text;
    bool plain;
  };
  const Case cases[] = {
      {"an empty document element", "<svg/>", true},
      {"white space around the document element", " \r\n\t<svg a='1'/>\n ", true},
      {"attributes in both quotes, space around the equals sign, > inside a value",
       R"(<svg a = "1" b='x"y' c="a>b" />)", true},
      {"text and line ends between elements", "<svg>\n text\n<rect x=\"1\"/>\n</svg>", true},
      {"names with prefixes, digits, dots and hyphens", R"(<svg:svg x:a-b.c1="1"><svg:g/></svg:svg>)", true},
      {"space before the end of an end tag", "<svg><g></g ></svg >", true},
      {"nothing", "", false},
      {"only white space", "  \n", false},
      {"a byte order mark", "\xEF\xBB\xBF<svg/>", false},
      {"an XML declaration", "<?xml version=\"1.0\"?><svg/>", false},
      {"a comment", "<svg><!-- a --></svg>", false},
      {"a doctype", "<!DOCTYPE svg><svg/>", false},
      {"CDATA", "<svg><![CDATA[x]]></svg>", false},
      {"a processing instruction inside", "<svg><?p?></svg>", false},
      {"an entity in a value", R"(<svg a="&amp;"/>)", false},
      {"a character reference in a value", R"(<svg a="&#65;"/>)", false},
      {"a line end in a value", "<svg d=\"M0 0\nL1 1\"/>", false},
      {"a tab in a value", "<svg d=\"M0\t0\"/>", false},
      {"a < in a value", R"(<svg a="<"/>)", false},
      {"a zero byte in a value", std::string("<svg a=\"\0\"/>", 13), false},
      {"a zero byte in text", std::string("<svg>\0</svg>", 12), false},
      {"a name outside ASCII", "<svg \xC3\xA9=\"1\"/>", false},
      {"an attribute without a value", "<svg a/>", false},
      {"an unquoted value", "<svg a=1/>", false},
      {"attributes without space between", R"(<svg a="1"b="2"/>)", false},
      {"an unclosed value", R"(<svg a="1/>)", false},
      {"mismatched end tag", "<svg><g></h></svg>", false},
      {"an end tag that only starts like the open element", "<svg><g></gg></svg>", false},
      {"an unclosed element", "<svg><g/>", false},
      {"two document elements", "<svg/><svg/>", false},
      {"text after the document element", "<svg/>x", false},
      {"text before the document element", "x<svg/>", false},
      {"a tag that is not one", "<svg>< g/></svg>", false},
      {"a slash not closing the tag", "<svg/ >", false},
  };
  for (const Case& c : cases) EXPECT_EQ(plain_xml::plain(c.text, MAX_ELEMENT_NESTING), c.plain) << c.name;
}

TEST(PlainXml, NestingIsCountedFromTheDocumentElement) {
  struct Case {
    int depth;
    int bound;
    bool plain;
  };
  // The document element is itself a level: nested(3) holds three <g> levels and passes a bound of
  // 3 but not 4. Even a single <g> fails a bound of 0.
  const Case cases[] = {{3, 3, true}, {4, 3, false}, {256, 256, true}, {257, 256, false}, {1, 0, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(plain_xml::plain(nested(c.depth), c.bound), c.plain) << c.depth << " within " << c.bound;
    // An empty element at the innermost level counts as well.
    std::string empty_inside;
    // For depth 3 this builds "<g><g><g/></g></g>": two open tags, a self-closing innermost one,
    // two end tags. That is the same depth as nested(3), so it must get the same verdict.
    for (int i = 1; i < c.depth; ++i) empty_inside += "<g>";
    empty_inside += "<g/>";
    for (int i = 1; i < c.depth; ++i) empty_inside += "</g>";
    EXPECT_EQ(plain_xml::plain(empty_inside, c.bound), c.plain) << c.depth << " within " << c.bound;
  }
}

TEST(PlainXml, CursorReadsTagsInOrderAndPassesOverContent) {
  const std::string text =
      "\n<svg w=\"1\" h = 'a>b' >\n"
      "<a x=\"1\"/> text <b><c><d/></c><c/></b>\n"
      "<e y='2' z=\"3\" ></e><f/></svg>\n";
  // The cursor is driven only over text that plain accepted. If this fails, the walk below has no
  // meaning.
  ASSERT_TRUE(plain_xml::plain(text, MAX_ELEMENT_NESTING));
  // next_attribute consumes pairs from the front of `rest` until it returns false. Values come
  // back without their quotes, so h = 'a>b' yields ("h", "a>b"), with the > inside the value kept.
  auto attributes = [](const plain_xml::Tag& tag) {
    std::vector<std::pair<std::string_view, std::string_view>> all;
    std::string_view name, value;
    for (std::string_view rest = tag.attributes; plain_xml::next_attribute(rest, name, value);)
      all.emplace_back(name, value);
    return all;
  };
  using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;
  plain_xml::Cursor cursor(text);
  // The root tag is found past the leading line end. Its attributes are still an unread run,
  // parsed only when the lambda walks them.
  const plain_xml::Tag root = cursor.root();
  EXPECT_EQ(root.name, "svg");
  EXPECT_FALSE(root.empty);
  EXPECT_EQ(attributes(root), (Attributes{{"w", "1"}, {"h", "a>b"}}));

  plain_xml::Tag tag;
  // next_child passes over text between elements, such as " text " here, and returns the next
  // start tag at the current level.
  ASSERT_TRUE(cursor.next_child(tag));
  EXPECT_EQ(tag.name, "a");
  EXPECT_TRUE(tag.empty);
  EXPECT_EQ(attributes(tag), (Attributes{{"x", "1"}}));
  cursor.skip(tag);  // nothing to pass over

  ASSERT_TRUE(cursor.next_child(tag));
  EXPECT_EQ(tag.name, "b");
  EXPECT_FALSE(tag.empty);
  EXPECT_TRUE(attributes(tag).empty());
  // Skipping <b> passes its whole subtree, <c><d/></c><c/></b>. The next child is therefore <e>,
  // not the first <c>.
  cursor.skip(tag);  // all of <b>, its nested children included

  ASSERT_TRUE(cursor.next_child(tag));
  EXPECT_EQ(tag.name, "e");
  EXPECT_EQ(attributes(tag), (Attributes{{"y", "2"}, {"z", "3"}}));
  plain_xml::Tag inner;
  // <e> is entered rather than skipped. The read then meets </e> and returns false, and the cursor
  // ends up past that end tag, since the next call finds <f>.
  EXPECT_FALSE(cursor.next_child(inner));  // </e>

  ASSERT_TRUE(cursor.next_child(tag));
  EXPECT_EQ(tag.name, "f");
  // <f/> is empty, so nothing is entered. The next read meets </svg> and ends the document
  // element's children.
  EXPECT_FALSE(cursor.next_child(tag));  // </svg>
}

// Wraps raw bytes as a base64 data URL of the given media type, so an SVG can embed another SVG as
// an image.
std::string data_url(std::string_view media, std::string_view bytes) {
  return "data:" + std::string(media) + ";base64," +
         base::encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The operators a tree draws, or the refusal.
std::string drawn(const std::expected<RenderTree, Error>& tree) {
  // A refusal becomes its message text, so both parsers must refuse with the same words, not just
  // both refuse.
  if (!tree) return "refused: " + tree.error().message();
  PdfSurface surface(100, 100);
  // The tree is drawn at its own width and height. The surface size is fixed, so only the operator
  // stream differs between readings.
  EXPECT_TRUE(draw_render_tree(surface, *tree, tree->width, tree->height).has_value());
  surface.finish();
  return surface.content();
}

TEST(SvgParse, PlainXmlDrawsWhatTheGeneralParserReads) {
  const std::string open = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50">)";
  const std::string inner = R"(<svg width="8" height="8"><circle r="3" fill="#00ff00"/></svg>)";
  // The texts cover plain forms, forms whose content is passed over, forms the plain reading
  // refuses, and refusals. The last text is MAX_ELEMENT_NESTING + 1 levels deep counting <svg>, so
  // plain rejects it and the general parser decides the outcome.
  const std::vector<std::string> texts = {
      open + R"(<rect x="1" y="2" width="30" height="40" fill="#ff0000" stroke="#0000ff"/></svg>)",
      // Elements passed over with their content: unknown, hidden, and
      // nested viewports without a size.
      open + R"(<defs><rect width="9" height="9"/><g><rect width="1" height="1"/></g></defs>)"
             R"(<g display="none"><rect width="5" height="5"/><g/></g>)"
             R"(<svg width="0" height="5"><rect width="2" height="2"/></svg>)"
             R"(<title>a <b>title</b></title><rect width="3" height="3" fill="blue"/></svg>)",
      // Groups with inherited paint, transforms and opacity, nested deep.
      open + R"x(<g fill="red" opacity="0.5" transform="translate(5 5)"><g stroke="black"><path d="M0 0 L10 10z"/>)x"
             R"(</g><g></g><polygon points="0 0 5 0 5 5"/></g><line x1="0" y1="0" x2="9" y2="9" stroke="red"/></svg>)",
      // The same drawn after forms the plain reading leaves to the general
      // parser: a declaration, a comment, a reference, a line end in a value.
      "<?xml version=\"1.0\"?>" + open + R"(<!-- c --><rect width="3" height="3" fill="#ff0000"/></svg>)",
      open + R"(<rect width="3" height="3" fill="&#x23;ff0000"/></svg>)",
      open + "<path d=\"M0 0\nL10 10\" stroke=\"red\"/></svg>",
      // Nested SVG images, one plain and one not.
      open + R"(<image width="8" height="8" href=")" + data_url("image/svg+xml", inner) + R"("/>)" +
          R"(<image x="10" width="8" height="8" href=")" + data_url("image/svg+xml", "<!-- -->" + inner) +
          R"("/></svg>)",
      // Refusals come from the general parser either way.
      "<svg width='1' height='1'><g></svg>",
      "<html width='1' height='1'/>",
      "<svg width='0' height='1'/>",
      "<svg width='1' height='1'>" + nested(MAX_ELEMENT_NESTING) + "</svg>",
  };
  for (const std::string& text : texts) {
    // The general parser's drawing is the reference that every other reading must match byte for
    // byte.
    const std::string general = drawn(parse_svg_general(text));
    EXPECT_EQ(drawn(parse_svg(text)), general) << text;
    // The in-place reading gets a copy of the text, so `text` is reused unchanged for the failure
    // message.
    std::string own = text;
    EXPECT_EQ(drawn(parse_svg_in_place(own)), general) << text;
  }
}

}  // namespace pdf_plain_xml_cases
}  // namespace tavrendol::export_::pdf
