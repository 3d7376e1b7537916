#pragma once
// A reader of plain XML: one element tree of start tags, end tags, empty
// tags and quoted attributes, with text between the tags, and nothing else.
// The engine's own SVG is written in that form, and reading it with a
// general XML parser cost more than all the drawing it describes: the
// general parser builds a node for every element and attribute of a page
// whose elements are then read once, in order.
//
// `plain` checks a whole text first, so that a text is known to be readable
// before anything of it is drawn; `Cursor` then reads the checked text a tag
// at a time, in place and without allocating. Whatever `plain` does not take
// (comments, declarations, processing instructions, CDATA, entity and
// character references, line ends or tabs inside attribute values, names
// outside ASCII, text around the document element) goes to the general
// parser instead: for every text `plain` takes, the general parser would
// read the same elements with the same names and attribute values, so which
// of the two reads a text never shows in what is drawn.

#include <cstddef>
#include <string_view>

namespace tavrendol::export_::pdf {
namespace plain_xml {

// Whether the text is plain XML whose elements nest at most `max_depth`
// deep, the document element counting as one.
bool plain(std::string_view text, int max_depth);

// A start tag as written: its name and the text of its attributes.
struct Tag {
  std::string_view name;
  std::string_view attributes;
  bool empty = false;  // closed by "/>": no content and no end tag follow
};

// Takes the next attribute off the front of a tag's `attributes`; false
// when none is left.
bool next_attribute(std::string_view& attributes, std::string_view& name, std::string_view& value);

// Reads a text that `plain` took, in document order.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  // The document element's start tag; first, and once.
  Tag root();
  // Inside an element whose start tag was read last and is not empty, or
  // after the end of its last child: the next child's start tag, or false
  // once the element's end tag has been read instead.
  bool next_child(Tag& tag);
  // Reads past the content and end tag of an element whose start tag was
  // read last.
  void skip(const Tag& tag);

 private:
  Tag start_tag();

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace plain_xml
}  // namespace tavrendol::export_::pdf
