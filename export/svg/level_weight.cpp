#include "export/svg/level_weight.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/sat.hpp"
#include "base/utf8.hpp"
#include "editor/edit/conflicts.hpp"
#include "editor/model/measure.hpp"
#include "editor/render/port.hpp"
#include "editor/render/route.hpp"
#include "editor/widget/hatching.hpp"
#include "export/svg/element_weight.hpp"
#include "paint/text.hpp"

namespace tavrendol::export_::svg {

namespace {

// A running total that stops at SIZE_MAX instead of wrapping.
class Total {
 public:
  void add(std::size_t bytes) { bytes_ = base::sat_add(bytes_, bytes); }
  void add(std::size_t bytes, std::size_t times) { add(base::sat_mul(bytes, times)); }
  std::size_t bytes() const noexcept { return bytes_; }

 private:
  std::size_t bytes_ = 0;
};

// A pin drawn on its block's side or as a port: its stub, the arrowhead of
// an input or an output, the first lines of its name and type, and its tag.
void add_pin(Total& total, const doc::Pin& pin, const TextWeigher& texts) {
  total.add(weight::LINE + weight::polygon(3));
  total.add(texts.text(editor::model::first_line(pin.name)));
  total.add(texts.text(editor::model::first_line(pin.type_name)));
  if (!pin.tag_hidden) total.add(texts.text(pin.tag));
}

// A block's or an area's title, unless hidden.
std::size_t label_weight(const doc::Label& label, const TextWeigher& texts) {
  return label.hidden ? 0 : texts.text(label.name);
}

void add_picture(Total& total, const doc::Document& document, const doc::AssetHash& asset) {
  if (const doc::Asset* picture = document.asset(asset)) total.add(weight::image_saturated(picture->payload().size()));
}

}  // namespace

std::size_t hatching_weight(std::span<const geom::GridRect> placed) {
  // Only shapes with an inside overlap, as the scene finds them.
  std::vector<geom::GridRect> solid;
  solid.reserve(placed.size());
  for (const geom::GridRect& r : placed) {
    if (r.size.w > 0 && r.size.h > 0) solid.push_back(r);
  }
  constexpr std::uint64_t MOST = editor::widget::HATCH_SCOPE_MOST;
  std::uint64_t lines = MOST;
  // More overlaps than that, and the scene hatches the region they cover
  // within its bound: the search stops there instead of listing them all.
  if (const auto overlaps = editor::edit::standing_conflicts_at_most(solid, editor::widget::HATCH_SCOPE_MOST)) {
    lines = 0;
    for (const geom::GridRect& overlap : *overlaps) {
      // The diagonals lie 7.5 apart along a rectangle w + h across, half a
      // grid step: two for every grid step of width and height, one more
      // for rounding, at most the cap of one conflict.
      const std::uint64_t across = std::uint64_t{overlap.size.w} + overlap.size.h;
      lines += std::min<std::uint64_t>(2 * across + 1, editor::widget::HATCH_MOST);
      if (lines >= MOST) break;
    }
    lines = std::min(lines, MOST);
  }
  Total total;
  total.add(weight::LINE, static_cast<std::size_t>(lines));
  return total.bytes();
}

std::size_t level_weight(const doc::Document& document, const doc::DocIndex& index,
                         std::optional<doc::BlockId> scope, std::span<const doc::BlockId> children,
                         const TextWeigher& texts) {
  Total total;
  total.add(weight::ROOT);
  static const doc::BlockIndex NONE;
  const doc::BlockIndex* found = index.scope(scope.value_or(doc::BlockId{0}));
  const doc::BlockIndex& entry = found != nullptr ? *found : NONE;
  // Placed for the hatching: the child blocks, then the ports.
  std::vector<geom::GridRect> placed;
  placed.reserve(children.size() + entry.pins.size());

  for (const doc::ImageId id : entry.images) {
    if (const doc::Image* image = document.image(id)) add_picture(total, document, image->asset);
  }
  for (const doc::AreaId id : entry.areas) {
    if (const doc::Area* area = document.area(id)) total.add(weight::RECT + label_weight(area->title, texts));
  }
  for (const doc::BlockId id : children) {
    const doc::Block* block = document.block(id);
    if (block == nullptr) continue;
    placed.push_back(block->rect);
    // Its frame, and the inner frame of a block that holds blocks.
    total.add(2 * weight::RECT + label_weight(block->title, texts));
    if (!block->type_label.hidden) total.add(texts.text(block->type_label.name));
    if (!block->icon.is_none()) add_picture(total, document, block->icon.asset);
    if (const doc::BlockIndex* own = index.scope(id)) {
      for (const doc::PinId pin : own->pins) {
        if (const doc::Pin* p = document.pin(pin)) add_pin(total, *p, texts);
      }
    }
  }
  for (const doc::PinId id : entry.pins) {
    const doc::Pin* pin = document.pin(id);
    if (pin == nullptr) continue;
    placed.push_back(pin->rect);
    total.add(weight::polygon(editor::render::OUTLINE_POINTS));
    add_pin(total, *pin, texts);
  }
  for (const doc::RouteId id : entry.routes) {
    const doc::Route* route = document.route(id);
    if (route == nullptr) continue;
    // Both ends, and a line and a chamfer at every corner between them: each
    // stored corner, a bend the router may add after it, and a few more.
    const std::size_t corners = 2 * route->waypoints.size() + ROUTED_CORNERS;
    total.add(weight::polyline(2 * corners + 2));
    if (const auto* named = index.route_labels.find(id); named != nullptr && !named->empty()) {
      const std::string_view name =
          route->name.empty() ? editor::render::LABEL_PLACEHOLDER : std::string_view(route->name);
      // Any label may stand on an upright stretch, turned in a group.
      total.add(weight::ROTATION + texts.text(name), named->size());
    }
  }
  for (const doc::TextId id : entry.texts) {
    const doc::Text* text = document.text(id);
    if (text == nullptr) continue;
    total.add(weight::RECT);
    // A box shows a long text's first rows and an ellipsis.
    if (!text->text.empty()) {
      total.add(texts.text(text->text));
      base::for_each_char(paint::ELLIPSIS, [&](char32_t ch, std::size_t) { total.add(texts.of_char(ch)); });
    }
  }
  total.add(hatching_weight(placed));
  return total.bytes();
}

}  // namespace tavrendol::export_::svg
