#include "editor/edit/naming.hpp"

#include <string>
#include <vector>

#include "base/utf8.hpp"

namespace tavrendol::editor::edit {

namespace {

using namespace doc::block_model;
using doc::opcode::Delete;
using doc::opcode::OpCodes;
using doc::opcode::Update;
using doc::values::Role;

void push_pin(CommitBuilder& builder, doc::id::PinId id, PinUpdate update) {
  builder.push(OpCodes{doc::opcode::PinOp{id, Update<PinUpdate>{std::move(update)}}});
}
void push_block(CommitBuilder& builder, doc::id::BlockId id, BlockUpdate update) {
  builder.push(OpCodes{doc::opcode::BlockOp{id, Update<BlockUpdate>{std::move(update)}}});
}
void push_route(CommitBuilder& builder, doc::id::RouteId id, RouteUpdate update) {
  builder.push(OpCodes{doc::opcode::RouteOp{id, Update<RouteUpdate>{std::move(update)}}});
}
void push_text(CommitBuilder& builder, doc::id::TextId id, TextUpdate update) {
  builder.push(OpCodes{doc::opcode::TextOp{id, Update<TextUpdate>{std::move(update)}}});
}
void push_area(CommitBuilder& builder, doc::id::AreaId id, AreaUpdate update) {
  builder.push(OpCodes{doc::opcode::AreaOp{id, Update<AreaUpdate>{std::move(update)}}});
}

// The shared shape of renaming and retyping a pin.
template <class FieldUpdate>
void rename_pin_field(const Document& document, doc::id::PinId id, const std::string Pin::* field,
                      std::string_view text, std::uint32_t min_width, CommitBuilder& builder) {
  const Pin* pin = document.pin(id);
  if (pin == nullptr) return;
  // Both tests read the pin before this edit; the widening never narrows.
  const bool renamed = pin->*field != text;
  const bool widened = min_width > pin->rect.size.w;
  if (renamed) push_pin(builder, id, FieldUpdate{std::string(text)});
  if (widened) {
    GridRect rect = pin->rect;
    rect.size.w = min_width;
    push_pin(builder, id, doc::block_model::pin_update::Rect{rect});
  }
}

}  // namespace

Role accent_role(std::optional<std::uint32_t> requested) noexcept {
  if (!requested) return Role::Accent0;
  if (*requested >= 7) return Role::Accent8;
  return static_cast<Role>(*requested + 1);
}

void rename_pin(const Document& document, doc::id::PinId pin, std::string_view name, std::uint32_t min_width,
                CommitBuilder& builder) {
  rename_pin_field<doc::block_model::pin_update::Name>(document, pin, &Pin::name, name, min_width, builder);
}

void retype_pin(const Document& document, doc::id::PinId pin, std::string_view type_name, std::uint32_t min_width,
                CommitBuilder& builder) {
  rename_pin_field<doc::block_model::pin_update::TypeName>(document, pin, &Pin::type_name, type_name, min_width, builder);
}

void set_tag(const Document& document, doc::id::PinId id, std::string_view tag, CommitBuilder& builder) {
  const Pin* pin = document.pin(id);
  if (pin == nullptr || pin->tag == tag) return;
  push_pin(builder, id, doc::block_model::pin_update::Tag{std::string(tag)});
}

void rename_type(const Document& document, doc::id::BlockId id, std::string_view text, CommitBuilder& builder) {
  const Block* block = document.block(id);
  if (block == nullptr || block->type_label.name == text) return;
  push_block(builder, id, doc::block_model::block_update::TypeLabel{doc::block_model::label_update::Name{std::string(text)}});
}

void rename_title(const Document& document, TitleTarget target, std::uint32_t id, std::string_view text,
                  CommitBuilder& builder) {
  switch (target) {
    case TitleTarget::Block: {
      const doc::id::BlockId block_id{id};
      const Block* block = document.block(block_id);
      if (block == nullptr || block->title.name == text) return;
      push_block(builder, block_id, doc::block_model::block_update::Title{doc::block_model::label_update::Name{std::string(text)}});
      return;
    }
    case TitleTarget::Area: {
      const doc::id::AreaId area_id{id};
      const Area* area = document.area(area_id);
      if (area == nullptr || area->title.name == text) return;
      push_area(builder, area_id, doc::block_model::area_update::Title{doc::block_model::label_update::Name{std::string(text)}});
      return;
    }
  }
}

void rename_route(const Document& document, doc::id::RouteId id, std::string_view name, CommitBuilder& builder) {
  if (base::is_blank(name)) return;
  const Route* route = document.route(id);
  if (route == nullptr || route->name == name) return;
  push_route(builder, id, doc::block_model::route_update::Name{std::string(name)});
}

void edit_text(const Document& document, doc::id::TextId id, std::string_view content, CommitBuilder& builder) {
  const Text* text = document.text(id);
  if (text == nullptr) return;
  if (base::is_blank(content)) {
    builder.push(OpCodes{doc::opcode::TextOp{id, Delete{}}});
    return;
  }
  if (text->text == content) return;
  push_text(builder, id, doc::block_model::text_update::Text{std::string(content)});
}

void set_accent(const Document& document, AccentTarget target, std::uint32_t id,
                std::optional<std::uint32_t> requested, CommitBuilder& builder) {
  const Role role = accent_role(requested);
  switch (target) {
    case AccentTarget::Block: {
      const doc::id::BlockId key{id};
      const Block* r = document.block(key);
      if (r != nullptr && r->role != role) push_block(builder, key, doc::block_model::block_update::Role{role});
      return;
    }
    case AccentTarget::Route: {
      const doc::id::RouteId key{id};
      const Route* r = document.route(key);
      if (r != nullptr && r->role != role) push_route(builder, key, doc::block_model::route_update::Role{role});
      return;
    }
    case AccentTarget::Area: {
      const doc::id::AreaId key{id};
      const Area* r = document.area(key);
      if (r != nullptr && r->role != role) push_area(builder, key, doc::block_model::area_update::Role{role});
      return;
    }
    case AccentTarget::Text: {
      const doc::id::TextId key{id};
      const Text* r = document.text(key);
      if (r != nullptr && r->role != role) push_text(builder, key, doc::block_model::text_update::Role{role});
      return;
    }
    case AccentTarget::Pin: {
      const doc::id::PinId key{id};
      const Pin* r = document.pin(key);
      if (r != nullptr && r->port_accent != role) push_pin(builder, key, doc::block_model::pin_update::PortAccent{role});
      return;
    }
  }
}

void place_label(const Document& document, CaptionTarget target, std::uint32_t id, doc::geometry::FracVal offset,
                 std::optional<doc::values::LabelSide> side, CommitBuilder& builder) {
  const doc::block_model::Label* label = nullptr;
  switch (target) {
    case CaptionTarget::BlockTitle:
    case CaptionTarget::BlockTypeLabel:
      if (const Block* block = document.block(doc::id::BlockId{id}))
        label = target == CaptionTarget::BlockTitle ? &block->title : &block->type_label;
      break;
    case CaptionTarget::AreaTitle:
      if (const Area* area = document.area(doc::id::AreaId{id})) label = &area->title;
      break;
  }
  if (label == nullptr) return;

  // Offset first, then side: the same record may receive both.
  std::vector<LabelUpdate> updates;
  if (label->offset != offset) updates.emplace_back(doc::block_model::label_update::Offset{offset});
  if (side && *side != label->side) updates.emplace_back(doc::block_model::label_update::Side{*side});

  for (LabelUpdate& update : updates) {
    switch (target) {
      case CaptionTarget::BlockTitle:
        push_block(builder, doc::id::BlockId{id}, doc::block_model::block_update::Title{std::move(update)});
        break;
      case CaptionTarget::BlockTypeLabel:
        push_block(builder, doc::id::BlockId{id}, doc::block_model::block_update::TypeLabel{std::move(update)});
        break;
      case CaptionTarget::AreaTitle:
        push_area(builder, doc::id::AreaId{id}, doc::block_model::area_update::Title{std::move(update)});
        break;
    }
  }
}

}  // namespace tavrendol::editor::edit
