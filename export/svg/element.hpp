#pragma once
// Writes SVG elements as text, one start tag at a time. Attributes may be
// given in any order; they come out in ascending byte order of their names,
// each as ` name="value"`, with & < > and " escaped in values. An element
// without children closes at once with "/>"; one with children is opened
// with ">", each child follows a line feed, and the closing tag follows one
// more. The writer keeps its scratch space between elements, so writing
// allocates only while the text grows.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/svg/number.hpp"
#include "geom/pos2.hpp"

namespace tavrendol::export_::svg {

class ElementWriter {
 public:
  // Starts a new element, dropping any attributes not yet written. The name
  // must outlive the write (a literal).
  void begin(std::string_view name);

  // Attribute names must outlive the write (literals). A name given twice is
  // written twice.
  void text(std::string_view name, std::string_view value);
  void number(std::string_view name, float value);
  // "x0 y0 x1 y1 …" of the points, in order.
  void points(std::string_view name, std::span<const geom::Pos2> points);
  // An attribute whose value the caller writes into the returned text, which
  // stays valid until the next call on the writer. The value is not escaped:
  // only for numbers and other text that needs none.
  std::string& raw(std::string_view name);

  // The value that points() writes, appended straight to out, for a caller
  // that writes an element's start around it: the points of a long wire are
  // most of its element, and are then written once instead of copied in.
  void append_points(std::string& out, std::span<const geom::Pos2> points);

  // "<name attrs/>" appended to out.
  void write_empty(std::string& out);
  // "<name attrs>" appended to out; the caller appends the children, each
  // after a line feed, and then close(out, name).
  void write_open(std::string& out);
  static void close(std::string& out, std::string_view name);
  // Only the attributes, each as ` name="value"`, sorted; for a caller that
  // writes the element's start around them.
  void write_attributes(std::string& out);

 private:
  struct Attribute {
    std::string_view name;
    std::size_t begin = 0;  // the value within values_
    std::size_t end = 0;
  };
  void start(std::string_view name);
  void finish_raw();
  // "<name" where `tag` asks for it, the sorted attributes and `end`,
  // appended to out.
  void write_start(std::string& out, bool tag, std::string_view end);

  std::string_view element_;
  std::vector<Attribute> attributes_;
  std::string values_;
  bool raw_open_ = false;
  NumberMemo numbers_;
};

// Appends the text with & < > and " replaced by their entities.
void append_escaped(std::string& out, std::string_view text);

}  // namespace tavrendol::export_::svg
