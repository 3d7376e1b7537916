#include "editor/render/shape_render.hpp"

#include <variant>

#include "base/overloaded.hpp"
#include "editor/render/block_render.hpp"
#include "editor/render/box_shapes.hpp"
#include "editor/render/port_render.hpp"

namespace tavrendol::editor::shape {

void render_ng(const ShapeRef& shape, render::pin_accents::PinAccents accents, const state::RenderMode& mode,
               const Style& style) {
  std::visit(base::Overloaded{
                 [&](const BlockShape& b) { block::render_ng(b, mode, style); },
                 [&](const PortShape& p) { port::render_ng(p, accents, mode, style); },
                 [&](const TextShape& t) { text_box::render_ng(t, mode, style); },
                 [&](const doc::block_model::Area* a) {
                   if (a != nullptr) area::render_ng(*a, mode, style);
                 },
                 [&](const Artwork& a) { image::render_ng(a, mode, style); },
             },
             shape.value);
}

void render_pins_ng(const ShapeRef& shape, render::pin_accents::PinAccents accents, const state::RenderMode& mode,
                    const Style& style) {
  if (const auto* b = std::get_if<BlockShape>(&shape.value)) block::render_pins_ng(*b, accents, mode, style);
}

}  // namespace tavrendol::editor::shape
