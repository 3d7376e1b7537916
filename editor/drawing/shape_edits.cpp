// The named edits of whole blocks and shapes: locking a block's pins,
// resizing any shape, giving a block its icon, and deleting a selection.

#include <vector>

#include "doc/ops.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/edit/assets.hpp"
#include "editor/edit/delete.hpp"
#include "editor/edit/resize.hpp"

namespace tavrendol::editor::drawing {

namespace {

using doc::CommitBuilder;
using doc::BlockOp;
using doc::Update;
using edit::ResizeTarget;
namespace block_update = doc::block_update;
namespace resize_target = edit::resize_target;

ResizeTarget resize_target_of(model::ShapeKind kind, std::uint32_t id) noexcept {
  switch (kind) {
    case model::ShapeKind::Block: return resize_target::Block{doc::BlockId{id}};
    case model::ShapeKind::Port: return resize_target::Port{doc::PinId{id}};
    case model::ShapeKind::Text: return resize_target::Text{doc::TextId{id}};
    case model::ShapeKind::Area: return resize_target::Area{doc::AreaId{id}};
    case model::ShapeKind::Image: return resize_target::Image{doc::ImageId{id}};
    case model::ShapeKind::Icon: return resize_target::Icon{doc::BlockId{id}};
  }
  return resize_target::Block{doc::BlockId{id}};
}

// The blocks whose icons a selection names, in its order.
std::vector<doc::BlockId> selected_icons(const model::Deletable& selection) {
  std::vector<doc::BlockId> out;
  const auto take = [&out](model::ShapeId shape) {
    if (shape.kind == model::ShapeKind::Icon) out.push_back(doc::BlockId{shape.id});
  };
  if (const auto* one = std::get_if<model::deletable::Shape>(&selection.value)) take(one->shape);
  if (const auto* several = std::get_if<model::deletable::Shapes>(&selection.value)) {
    for (model::ShapeId shape : several->shapes) take(shape);
  }
  return out;
}

}  // namespace

void Drawing::set_block_locked(doc::BlockId block, bool offered) {
  author(present::EditName::SetBlockLocked, [&](const doc::Document& document, CommitBuilder& builder) {
    const doc::Block* b = document.block(block);
    if (b == nullptr || b->locked != offered) return;
    builder.push(BlockOp{block, Update<doc::BlockUpdate>{block_update::Locked{!offered}}});
  });
}

void Drawing::apply_resize(model::ShapeKind kind, std::uint32_t id, const geom::Rect& requested) {
  const ResizeTarget target = resize_target_of(kind, id);
  author(present::EditName::ApplyResize, [&](const View& view, CommitBuilder& builder) {
    edit::resize(view, target, requested, builder);
  });
}

void Drawing::set_icon(doc::BlockId block, const doc::Asset& asset) {
  author(present::EditName::SetIcon, [&](const doc::Document& document, CommitBuilder& builder) {
    edit::set_icon(document, block, asset, builder);
  });
}

void Drawing::delete_(const model::Deletable& selection) {
  // An icon is no record of its own: deleting it takes it off its block, in
  // a step of its own before the records go.
  for (doc::BlockId icon_block : selected_icons(selection)) {
    author(present::EditName::ShapeTargets, [&](const doc::Document& document, CommitBuilder& builder) {
      const doc::Block* b = document.block(icon_block);
      if (b == nullptr || b->icon == doc::Icon{}) return;
      builder.push(BlockOp{icon_block, Update<doc::BlockUpdate>{block_update::Icon{doc::Icon{}}}});
    });
  }
  const std::vector<edit::Item> items = edit::items_of(selection);
  author(present::EditName::Delete, [&](const View& view, CommitBuilder& builder) {
    edit::selection(view, items, builder);
  });
}

}  // namespace tavrendol::editor::drawing
