/*
 * Sends each kind of shape to its own render_ng. Only ports receive the accents in the body pass.
 * The pins pass draws only for blocks and does nothing for other kinds.
 */
#include "editor/render/shape_render.hpp"

#include <variant>

#include "base/overloaded.hpp"
#include "editor/render/block_render.hpp"
#include "editor/render/box_shapes.hpp"
#include "editor/render/port_render.hpp"

namespace tavrendol::editor::render {

void render_ng(const model::ShapeRef& shape, PinAccents accents, const model::RenderMode& mode,
               const model::Style& style) {
  std::visit(base::Overloaded{
                 [&](const model::BlockShape& b) { render::render_ng(b, mode, style); },
                 [&](const model::PortShape& p) { render::render_ng(p, accents, mode, style); },
                 [&](const model::TextShape& t) { render::render_ng(t, mode, style); },
                 [&](const doc::Area* a) {
                   // A null area pointer draws nothing.
                   if (a != nullptr) render::render_ng(*a, mode, style);
                 },
                 [&](const model::Artwork& a) { render::render_ng(a, mode, style); },
             },
             shape.value);
}

void render_pins_ng(const model::ShapeRef& shape, PinAccents accents, const model::RenderMode& mode,
                    const model::Style& style) {
  if (const auto* b = std::get_if<model::BlockShape>(&shape.value)) render::render_pins_ng(*b, accents, mode, style);
}

}  // namespace tavrendol::editor::render
