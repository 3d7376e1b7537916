// The named edits that bring new records into the diagram. Each mints the
// identifier of its record before authoring, so the caller gets it back
// even when the session is read-only or the edit is declined, and takes the
// scope it was called in as the record's owner.

#include <cmath>
#include <string>
#include <utility>

#include "base/log.hpp"
#include "base/sat.hpp"
#include "doc/ops.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/edit/assets.hpp"
#include "editor/edit/create.hpp"
#include "editor/model/units.hpp"

namespace tavrendol::editor::drawing {

namespace {

using doc::commit::CommitBuilder;
using doc::id::AreaId;
using doc::id::ImageId;
using doc::id::RouteLabelId;
using doc::opcode::AreaOp;
using doc::opcode::BlockOp;
using doc::opcode::Create;
using doc::opcode::PinOp;
using doc::opcode::RouteLabelOp;
using doc::opcode::TextOp;

// Canvas corners in whole grid units: each coordinate rounded, top-left at
// the smaller ones.
geom::GridRect grid_rect(geom::Pos2 corner0, geom::Pos2 corner1) noexcept {
  return geom::GridRect::from_two_pos(model::to_grid(corner0.x), model::to_grid(corner0.y), model::to_grid(corner1.x),
                                      model::to_grid(corner1.y));
}

// A pin's row from a vertical offset in canvas units: the nearest row, none
// above the first.
std::uint32_t slot_offset(float offset) noexcept { return base::sat_u32(std::round(offset / 45.0f)); }

}  // namespace

doc::id::BlockId Drawing::add_block(geom::Pos2 corner0, geom::Pos2 corner1) {
  const std::optional<doc::id::BlockId> owner = current_scope();
  const doc::id::BlockId id = mint<doc::id::BlockKind>();
  author(present::EditName::AddBlock, [&](const doc::document::Document& document, CommitBuilder& builder) {
    builder.push(BlockOp{id, Create<doc::block_model::Block>{edit::block_value(document, owner, corner0, corner1)}});
  });
  return id;
}

// The rectangle tool's box is an ordinary block.
doc::id::BlockId Drawing::add_rect_box(geom::Pos2 corner0, geom::Pos2 corner1) { return add_block(corner0, corner1); }

doc::id::TextId Drawing::add_text_box(geom::Pos2 point) {
  doc::block_model::Text text;
  text.owner = current_scope().value_or(doc::id::BlockId{});
  text.pos = model::to_grid(point);
  text.role = doc::values::Role::Accent0;
  const doc::id::TextId id = mint<doc::id::TextKind>();
  author(present::EditName::AddTextBox,
         [&](const doc::document::Document&, CommitBuilder& builder) { builder.push(TextOp{id, Create<doc::block_model::Text>{text}}); });
  return id;
}

model::ShapeId Drawing::add_area(geom::Pos2 corner0, geom::Pos2 corner1) {
  doc::block_model::Area area;
  area.owner = current_scope().value_or(doc::id::BlockId{});
  area.rect = grid_rect(corner0, corner1);
  area.role = doc::values::Role::Accent0;
  area.title.name = "Untitled";
  area.title.side = doc::values::LabelSide::Top;
  const AreaId id = mint<doc::id::AreaKind>();
  author(present::EditName::AddArea,
         [&](const doc::document::Document&, CommitBuilder& builder) { builder.push(AreaOp{id, Create<doc::block_model::Area>{area}}); });
  return model::ShapeId{model::ShapeKind::Area, id.value};
}

model::ShapeId Drawing::add_image(const edit::Placement& placement, const doc::block_model::Asset& asset) {
  const std::optional<doc::id::BlockId> owner = current_scope();
  const ImageId id = mint<doc::id::ImageKind>();
  author(present::EditName::AddImage, [&](const doc::document::Document& document, CommitBuilder& builder) {
    edit::image(document, owner, placement, id, asset, builder);
  });
  return model::ShapeId{model::ShapeKind::Image, id.value};
}

doc::id::RouteId Drawing::add_route(doc::id::PinId from, edit::FarEnd to, std::vector<doc::geometry::Waypoint> waypoints) {
  const std::optional<doc::id::BlockId> owner = current_scope();
  const doc::id::RouteId id = mint<doc::id::RouteKind>();
  const edit::NewRoute route{id, std::move(waypoints), owner, from, std::move(to)};
  author(present::EditName::AddRoute,
         [&](const View& view, CommitBuilder& builder) { edit::route(view, route, builder); });
  return id;
}

std::optional<doc::id::PinId> Drawing::add_named_pin(doc::id::BlockId block, float offset, doc::values::PinSide side) {
  const auto usable = [block](const doc::document::Document& document) {
    const doc::block_model::Block* b = document.block(block);
    return b != nullptr && !b->locked;
  };
  if (!usable(view().document)) {
    // Said here, before anything is minted: the gesture never sees this edit.
    base::event_with_fields(base::Level::Debug, present::EDIT_TARGET, "declined", "edit={}",
                           present::edit_name(present::EditName::AddNamedPin));
    return std::nullopt;
  }
  const doc::id::PinId id = mint<doc::id::PinKind>();
  author(present::EditName::AddNamedPin, [&](const View& view, CommitBuilder& builder) {
    if (!usable(view.document)) return;
    builder.push(PinOp{id, Create<doc::block_model::Pin>{edit::pin_init(view, block, slot_offset(offset), side)}});
  });
  return id;
}

doc::id::PinId Drawing::add_port_auto_named(geom::Pos2 corner0, geom::Pos2 corner1) {
  const std::optional<doc::id::BlockId> scope = current_scope();
  const doc::id::PinId id = mint<doc::id::PinKind>();
  author(present::EditName::AddPortAutoNamed, [&](const View& view, CommitBuilder& builder) {
    if (scope) {
      const doc::block_model::Block* b = view.document.block(*scope);
      if (b == nullptr || b->locked) return;
    }
    edit::port(view, scope, id, corner0, corner1, builder);
  });
  return id;
}

std::optional<doc::id::RouteLabelId> Drawing::add_route_label(doc::id::RouteId route, geom::Pos2 point) {
  const std::shared_ptr<const model::RouteGeometry> geometry = route_geometry(route);
  if (!geometry) return std::nullopt;
  const doc::geometry::FracVal pos = geometry->distance_along(point);
  const RouteLabelId id = mint<doc::id::RouteLabelKind>();
  author(present::EditName::AddRouteLabel, [&](const doc::document::Document& document, CommitBuilder& builder) {
    if (document.route(route) == nullptr) return;
    builder.push(RouteLabelOp{id, Create<doc::block_model::RouteLabel>{doc::block_model::RouteLabel{route, pos}}});
  });
  return id;
}

}  // namespace tavrendol::editor::drawing
