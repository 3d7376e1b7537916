#pragma once
// Small stand-ins for the SVG renderer's tests: a text layout that answers a
// prepared layout, and a reader for the elements of an SVG text.

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "paint/palette.hpp"
#include "paint/text.hpp"

namespace tavrendol::export_::svg::testing {

// Answers the same layout for every text; counts its calls.
class ScriptedLayout final : public paint::TextLayout {
 public:
  paint::FaceIndex typeface() const override { return paint::FaceIndex::Roboto; }
  paint::SharedLayout layout(std::string_view, const paint::Font&, float max_width) override {
    widths.push_back(max_width);
    return std::make_shared<const paint::Layout>(answer);
  }
  paint::Layout answer;
  std::vector<float> widths;
};

// Slot 0 opaque #1f2a3b; slot 1 a translucent colour, premultiplied: straight
// #804020 at alpha 128; slot 2 fully transparent.
inline paint::Palette test_palette() {
  paint::Palette p;
  p.colors[0] = {0x1f, 0x2a, 0x3b, 255};
  p.colors[1] = {64, 32, 16, 128};
  p.colors[2] = {0, 0, 0, 0};
  return p;
}

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::vector<Element> children;
};

inline Element read_element(const pugi::xml_node& node) {
  Element e{node.name(), {}, {}};
  for (const pugi::xml_attribute& a : node.attributes()) e.attributes[a.name()] = a.value();
  for (const pugi::xml_node& c : node.children())
    if (c.type() == pugi::node_element) e.children.push_back(read_element(c));
  return e;
}

// The root element of an SVG text, which must parse.
inline Element parse_svg(const std::string& svg) {
  pugi::xml_document xml;
  const pugi::xml_parse_result result = xml.load_buffer(svg.data(), svg.size());
  EXPECT_TRUE(result) << result.description() << " at " << result.offset << " in\n" << svg;
  return read_element(xml.document_element());
}

}  // namespace tavrendol::export_::svg::testing
