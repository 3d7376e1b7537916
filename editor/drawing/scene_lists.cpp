/*
 * Builds and caches the visible blocks with their pins and pin accents, and the visible wires, for
 * the scene passes. `gather_listing` reads these from a `DrawingView`, taking either everything in
 * the scope or only the listed identifiers. `SceneLists::listing` returns the previous shared
 * listing when the document stamp, the scope path and the listed identifiers all match. Otherwise
 * it gathers anew and records that key.
 */
#include "editor/drawing/scene_lists.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "editor/drawing/drawing_view.hpp"

namespace tavrendol::editor::drawing {

SceneListing gather_listing(const DrawingView& d, SceneListed listed) {
  SceneListing out;
  out.document = d.view().document;
  // Only the listed case knows its block count ahead of time.
  out.blocks.reserve(listed.everything ? 0 : listed.blocks.size());
  // Each block's pins are appended to the flat `pins` vector, and the block records the half-open
  // range [first, last) they fill; blocks with 2 and 3 pins get [0,2) and [2,5). `std::get`
  // requires every shape passed here to be a block.
  auto add = [&](model::ShapeId id, const model::ShapeRef& ref) {
    const auto& b = std::get<model::BlockShape>(ref.value);
    const auto first = static_cast<std::uint32_t>(out.pins.size());
    out.pins.insert(out.pins.end(), b.pins.begin(), b.pins.end());
    out.blocks.push_back(ListedBlock{id, b.block, first, static_cast<std::uint32_t>(out.pins.size()), b.has_children});
  };
  if (listed.everything) {
    d.blocks_layer(add);
  } else {
    d.shapes_of(model::ShapeKind::Block, listed.blocks, add);
  }
  // Looked up here once rather than pin by pin in every frame's pins pass.
  const present::ShapeAccents accents = d.shape_accents();
  out.accents.reserve(out.pins.size());
  for (const model::BlockPin& pin : out.pins) out.accents.push_back(accents.pin(pin.id));

  out.wires = listed.everything ? d.scope_wires() : d.wires_of(listed.routes);
  out.routes.reserve(out.wires.size());
  // `routes` mirrors `wires` in the same order.
  for (const auto& [route, _] : out.wires) out.routes.push_back(route);
  return out;
}

std::shared_ptr<const SceneListing> SceneLists::listing(const DrawingView& d, SceneListed listed) {
  const doc::Document& document = d.view().document;
  const std::span<const doc::BlockId> scope = d.scope_path();
  // Equal stamps are taken to mean the same document value, so the cached records still describe
  // it.
  const bool same = listing_ && listing_->document->stamp() == document.stamp() && std::ranges::equal(scope_, scope) &&
                    everything_ == listed.everything && std::ranges::equal(blocks_, listed.blocks) &&
                    std::ranges::equal(routes_, listed.routes);
  if (same) return listing_;
  base::Span span(base::Level::Info, TARGET, "scene_lists");
  listing_ = std::make_shared<const SceneListing>(gather_listing(d, listed));
  scope_.assign(scope.begin(), scope.end());
  everything_ = listed.everything;
  blocks_.assign(listed.blocks.begin(), listed.blocks.end());
  routes_.assign(listed.routes.begin(), listed.routes.end());
  return listing_;
}

}  // namespace tavrendol::editor::drawing
