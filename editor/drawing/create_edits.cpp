// The named edits that bring new records into the diagram. Each mints the
// identifier of its record before authoring, so the caller gets it back
// even when the session is read-only or the edit is declined, and takes the
// scope it was called in as the record's owner. A record that would lie
// outside the document's extent (clicked far out, or a wire bent there) is
// not placed, and the user is told why.

#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/sat.hpp"
#include "doc/ops.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/edit/assets.hpp"
#include "editor/edit/create.hpp"
#include "editor/model/measure.hpp"
#include "editor/model/units.hpp"

namespace tavrendol::editor::drawing {

namespace {

using doc::CommitBuilder;
using doc::AreaId;
using doc::ImageId;
using doc::RouteLabelId;
using doc::AreaOp;
using doc::BlockOp;
using doc::Create;
using doc::PinOp;
using doc::RouteLabelOp;
using doc::TextOp;

// Canvas corners in whole grid units: each coordinate rounded, top-left at
// the smaller ones.
geom::GridRect grid_rect(geom::Pos2 corner0, geom::Pos2 corner1) noexcept {
  return geom::GridRect::from_two_pos(model::to_grid(corner0.x), model::to_grid(corner0.y), model::to_grid(corner1.x),
                                      model::to_grid(corner1.y));
}

// A pin's row from a vertical offset in canvas units: the nearest row, none
// above the first.
std::uint32_t slot_offset(float offset) noexcept { return base::sat_u32(std::round(offset / model::PIN_ROW_PITCH)); }

}  // namespace

doc::BlockId Drawing::add_block(geom::Pos2 corner0, geom::Pos2 corner1) {
  const std::optional<doc::BlockId> owner = current_scope();
  const doc::BlockId id = mint<doc::BlockKind>();
  author_within_extent(present::EditName::AddBlock, "The block was not placed",
                       [&](const doc::Document& document, CommitBuilder& builder) {
    builder.push(BlockOp{id, Create<doc::Block>{edit::block_value(document, owner, corner0, corner1)}});
  });
  return id;
}

// The rectangle tool's box is an ordinary block.
doc::BlockId Drawing::add_rect_box(geom::Pos2 corner0, geom::Pos2 corner1) { return add_block(corner0, corner1); }

doc::TextId Drawing::add_text_box(geom::Pos2 point) {
  doc::Text text;
  text.owner = current_scope().value_or(doc::BlockId{});
  text.pos = model::to_grid(point);
  text.role = doc::Role::Accent0;
  const doc::TextId id = mint<doc::TextKind>();
  author_within_extent(present::EditName::AddTextBox, "The text box was not placed",
                       [&](const doc::Document&, CommitBuilder& builder) {
                         builder.push(TextOp{id, Create<doc::Text>{text}});
                       });
  return id;
}

model::ShapeId Drawing::add_area(geom::Pos2 corner0, geom::Pos2 corner1) {
  doc::Area area;
  area.owner = current_scope().value_or(doc::BlockId{});
  area.rect = grid_rect(corner0, corner1);
  area.role = doc::Role::Accent0;
  area.title.name = "Untitled";
  area.title.side = doc::LabelSide::Top;
  const AreaId id = mint<doc::AreaKind>();
  author_within_extent(present::EditName::AddArea, "The area was not placed",
                       [&](const doc::Document&, CommitBuilder& builder) {
                         builder.push(AreaOp{id, Create<doc::Area>{area}});
                       });
  return model::ShapeId{model::ShapeKind::Area, id.value};
}

model::ShapeId Drawing::add_image(const edit::Placement& placement, const doc::Asset& asset) {
  const std::optional<doc::BlockId> owner = current_scope();
  const ImageId id = mint<doc::ImageKind>();
  author_within_extent(present::EditName::AddImage, "The image was not placed",
                       [&](const doc::Document& document, CommitBuilder& builder) {
    edit::image(document, owner, placement, id, asset, builder);
  });
  return model::ShapeId{model::ShapeKind::Image, id.value};
}

doc::RouteId Drawing::add_route(doc::PinId from, edit::FarEnd to, std::vector<doc::Waypoint> waypoints) {
  const std::optional<doc::BlockId> owner = current_scope();
  const doc::RouteId id = mint<doc::RouteKind>();
  const edit::NewRoute route{id, std::move(waypoints), owner, from, std::move(to)};
  author_within_extent(present::EditName::AddRoute, "The wire was not drawn",
                       [&](const View& view, CommitBuilder& builder) { edit::route(view, route, builder); });
  return id;
}

std::optional<doc::PinId> Drawing::add_named_pin(doc::BlockId block, float offset, doc::PinSide side) {
  const auto usable = [block](const doc::Document& document) {
    const doc::Block* b = document.block(block);
    return b != nullptr && !b->locked;
  };
  if (!usable(view().document)) {
    // Said here, before anything is minted: the gesture never sees this edit.
    base::event_with_fields(base::Level::Debug, present::EDIT_TARGET, "declined", "edit={}",
                            present::edit_name(present::EditName::AddNamedPin));
    return std::nullopt;
  }
  const doc::PinId id = mint<doc::PinKind>();
  author_within_extent(present::EditName::AddNamedPin, "The pin was not placed",
                       [&](const View& view, CommitBuilder& builder) {
    if (!usable(view.document)) return;
    builder.push(PinOp{id, Create<doc::Pin>{edit::pin_init(view, block, slot_offset(offset), side)}});
  });
  return id;
}

doc::PinId Drawing::add_port_auto_named(geom::Pos2 corner0, geom::Pos2 corner1) {
  const std::optional<doc::BlockId> scope = current_scope();
  const doc::PinId id = mint<doc::PinKind>();
  author_within_extent(present::EditName::AddPortAutoNamed, "The port was not placed",
                       [&](const View& view, CommitBuilder& builder) {
    if (scope) {
      const doc::Block* b = view.document.block(*scope);
      if (b == nullptr || b->locked) return;
    }
    edit::port(view, scope, id, corner0, corner1, builder);
  });
  return id;
}

std::optional<doc::RouteLabelId> Drawing::add_route_label(doc::RouteId route, geom::Pos2 point) {
  const std::shared_ptr<const model::RouteGeometry> geometry = route_geometry(route);
  if (!geometry) return std::nullopt;
  const doc::FracVal pos = geometry->distance_along(point);
  const RouteLabelId id = mint<doc::RouteLabelKind>();
  author_within_extent(present::EditName::AddRouteLabel, "The label was not placed",
                       [&](const doc::Document& document, CommitBuilder& builder) {
    if (document.route(route) == nullptr) return;
    builder.push(RouteLabelOp{id, Create<doc::RouteLabel>{doc::RouteLabel{route, pos}}});
  });
  return id;
}

void Drawing::refuse(std::string_view what, const doc::OutOfExtent& why) {
  held_gesture_->notices.push_back(fmt::format("{}: {}", what, why.message()));
}

}  // namespace tavrendol::editor::drawing
