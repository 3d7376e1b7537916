#pragma once
// Small record makers for editor tests: a block, a pin, a route, a text box,
// an area or an image in a few words, everything else at its default; and
// `shared` to put them into a document's content.

#include <cstdint>
#include <string>

#include "doc/block_model.hpp"
#include "doc/geometry.hpp"
#include "doc/tests/records_fixture.hpp"
#include "doc/values.hpp"

namespace tavrendol::editor::testing {

using doc::testing::shared;

inline geom::GridRect grid_rect(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) {
  return geom::GridRect{{x, y}, {w, h}};
}

inline doc::FracVal px(double canvas) { return doc::FracVal::from_canvas(canvas); }

// A rectangle in canvas units, as icons and images are placed.
inline doc::ScreenRect screen_rect(double x, double y, double w, double h) {
  return {{px(x), px(y)}, {px(w), px(h)}};
}

inline doc::Block block_at(geom::GridRect rect) {
  doc::Block b;
  b.rect = rect;
  return b;
}

inline doc::Pin pin_on(doc::PinSide side, std::uint32_t slot, std::string name = "",
                                    std::string type_name = "") {
  doc::Pin p;
  p.slot = doc::PinSlot{side, slot};
  p.name = std::move(name);
  p.type_name = std::move(type_name);
  return p;
}

// A pin on the side of block `owner`.
inline doc::Pin pin_of(std::uint32_t owner, doc::PinSide side, std::uint32_t slot,
                                    std::string name = "") {
  doc::Pin p = pin_on(side, slot, std::move(name));
  p.owner = doc::BlockId{owner};
  return p;
}

inline doc::Route route_between(std::uint32_t from, std::uint32_t to, std::string name = "") {
  doc::Route r;
  r.from = doc::PinId{from};
  r.to = doc::PinId{to};
  r.name = std::move(name);
  return r;
}

inline doc::Text text_at(geom::GridPoint pos, std::string text) {
  doc::Text t;
  t.text = std::move(text);
  t.pos = pos;
  return t;
}

inline doc::Area area_at(geom::GridRect rect) {
  doc::Area a;
  a.rect = rect;
  return a;
}

inline doc::Image image_at(doc::ScreenRect rect) {
  doc::Image i;
  i.rect = rect;
  return i;
}

}  // namespace tavrendol::editor::testing
