#pragma once
// Small record makers for editor tests: a block, a pin, a text box in a few
// words, everything else at its default.

#include <cstdint>
#include <string>

#include "doc/block_model.hpp"
#include "doc/geometry.hpp"
#include "doc/values.hpp"

namespace tavrendol::editor::testing {

inline geom::GridRect grid_rect(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) {
  return geom::GridRect{{x, y}, {w, h}};
}

inline doc::block_model::Block block_at(geom::GridRect rect) {
  doc::block_model::Block b;
  b.rect = rect;
  return b;
}

inline doc::block_model::Pin pin_on(doc::values::PinSide side, std::uint32_t slot, std::string name = "",
                                    std::string type_name = "") {
  doc::block_model::Pin p;
  p.slot = doc::geometry::PinSlot{side, slot};
  p.name = std::move(name);
  p.type_name = std::move(type_name);
  return p;
}

inline doc::geometry::FracVal px(double canvas) { return doc::geometry::FracVal::from_canvas(canvas); }

}  // namespace tavrendol::editor::testing
