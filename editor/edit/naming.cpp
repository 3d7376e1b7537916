/*
 * Each edit looks up its record, compares the requested value with the stored one, and pushes an
 * update only when they differ; a missing record pushes nothing. The push_* helpers wrap a field
 * update into its record's Update and the OpCodes the builder takes. Pin renames and retypes share
 * rename_pin_field, which may also widen the pin. Accents go through accent_role first. Caption
 * placement resolves the caption record once, then pushes an offset update and then a side update
 * to the owning block or area.
 */
#include "editor/edit/naming.hpp"

#include <string>
#include <vector>

#include "base/utf8.hpp"

namespace tavrendol::editor::edit {

using doc::CommitBuilder;
using doc::Document;

namespace {

using namespace doc;
using doc::Delete;
using doc::OpCodes;
using doc::Update;
using doc::Role;

void push_pin(CommitBuilder& builder, doc::PinId id, PinUpdate update) {
  builder.push(OpCodes{doc::PinOp{id, Update<PinUpdate>{std::move(update)}}});
}
void push_block(CommitBuilder& builder, doc::BlockId id, BlockUpdate update) {
  builder.push(OpCodes{doc::BlockOp{id, Update<BlockUpdate>{std::move(update)}}});
}
void push_route(CommitBuilder& builder, doc::RouteId id, RouteUpdate update) {
  builder.push(OpCodes{doc::RouteOp{id, Update<RouteUpdate>{std::move(update)}}});
}
void push_text(CommitBuilder& builder, doc::TextId id, TextUpdate update) {
  builder.push(OpCodes{doc::TextOp{id, Update<TextUpdate>{std::move(update)}}});
}
void push_area(CommitBuilder& builder, doc::AreaId id, AreaUpdate update) {
  builder.push(OpCodes{doc::AreaOp{id, Update<AreaUpdate>{std::move(update)}}});
}

// The shared shape of renaming and retyping a pin.
template <class FieldUpdate>
void rename_pin_field(const Document& document, doc::PinId id, const std::string Pin::* field,
                      std::string_view text, std::uint32_t min_width, CommitBuilder& builder) {
  // `field` is a pointer to member, so one body serves Pin::name with pin_update::Name and
  // Pin::type_name with pin_update::TypeName.
  const Pin* pin = document.pin(id);
  if (pin == nullptr) return;
  // Both tests read the pin before this edit; the widening never narrows.
  const bool renamed = pin->*field != text;
  // Width 4 with min_width 6 pushes a Rect of width 6; min_width 3 pushes nothing. A rename that
  // also widens pushes two pin updates, the name first.
  const bool widened = min_width > pin->rect.size.w;
  if (renamed) push_pin(builder, id, FieldUpdate{std::string(text)});
  if (widened) {
    GridRect rect = pin->rect;
    rect.size.w = min_width;
    push_pin(builder, id, doc::pin_update::Rect{rect});
  }
}

}  // namespace

// Requests 0 to 6 are cast to the Role whose underlying value is one higher, so 0 gives value 1
// and 6 gives value 7. A request of 7 or more returns Accent8 without the cast, so even
// UINT32_MAX, whose +1 would wrap, stays in range.
Role accent_role(std::optional<std::uint32_t> requested) noexcept {
  if (!requested) return Role::Accent0;
  if (*requested >= 7) return Role::Accent8;
  return static_cast<Role>(*requested + 1);
}

void rename_pin(const Document& document, doc::PinId pin, std::string_view name, std::uint32_t min_width,
                CommitBuilder& builder) {
  rename_pin_field<doc::pin_update::Name>(document, pin, &Pin::name, name, min_width, builder);
}

void retype_pin(const Document& document, doc::PinId pin, std::string_view type_name, std::uint32_t min_width,
                CommitBuilder& builder) {
  rename_pin_field<doc::pin_update::TypeName>(document, pin, &Pin::type_name, type_name, min_width, builder);
}

// An unchanged tag pushes nothing; any other tag, the empty one included, is stored as given.
void set_tag(const Document& document, doc::PinId id, std::string_view tag, CommitBuilder& builder) {
  const Pin* pin = document.pin(id);
  if (pin == nullptr || pin->tag == tag) return;
  push_pin(builder, id, doc::pin_update::Tag{std::string(tag)});
}

// Only the type label's name is compared and replaced; the change is wrapped as a label update
// inside the block's TypeLabel update.
void rename_type(const Document& document, doc::BlockId id, std::string_view text, CommitBuilder& builder) {
  const Block* block = document.block(id);
  if (block == nullptr || block->type_label.name == text) return;
  push_block(builder, id, doc::block_update::TypeLabel{doc::label_update::Name{std::string(text)}});
}

void rename_title(const Document& document, TitleTarget target, std::uint32_t id, std::string_view text,
                  CommitBuilder& builder) {
  switch (target) {
    case TitleTarget::Block: {
      const doc::BlockId block_id{id};
      const Block* block = document.block(block_id);
      if (block == nullptr || block->title.name == text) return;
      push_block(builder, block_id, doc::block_update::Title{doc::label_update::Name{std::string(text)}});
      return;
    }
    case TitleTarget::Area: {
      const doc::AreaId area_id{id};
      const Area* area = document.area(area_id);
      if (area == nullptr || area->title.name == text) return;
      push_area(builder, area_id, doc::area_update::Title{doc::label_update::Name{std::string(text)}});
      return;
    }
  }
}

// The blank test runs before the lookup, so a name of only spaces is dropped here, while " a "
// differs from "a" and is stored with its spaces.
void rename_route(const Document& document, doc::RouteId id, std::string_view name, CommitBuilder& builder) {
  if (base::is_blank(name)) return;
  const Route* route = document.route(id);
  if (route == nullptr || route->name == name) return;
  push_route(builder, id, doc::route_update::Name{std::string(name)});
}

// Blankness is tested before equality, so a box whose stored content is already blank is deleted
// too rather than left as it is.
void edit_text(const Document& document, doc::TextId id, std::string_view content, CommitBuilder& builder) {
  const Text* text = document.text(id);
  if (text == nullptr) return;
  if (base::is_blank(content)) {
    builder.push(OpCodes{doc::TextOp{id, Delete{}}});
    return;
  }
  if (text->text == content) return;
  push_text(builder, id, doc::text_update::Text{std::string(content)});
}

void set_accent(const Document& document, AccentTarget target, std::uint32_t id,
                std::optional<std::uint32_t> requested, CommitBuilder& builder) {
  // The role is resolved once for every target. Blocks, routes, areas and text boxes compare it
  // with `role`, pins with `port_accent`.
  const Role role = accent_role(requested);
  switch (target) {
    case AccentTarget::Block: {
      const doc::BlockId key{id};
      const Block* r = document.block(key);
      if (r != nullptr && r->role != role) push_block(builder, key, doc::block_update::Role{role});
      return;
    }
    case AccentTarget::Route: {
      const doc::RouteId key{id};
      const Route* r = document.route(key);
      if (r != nullptr && r->role != role) push_route(builder, key, doc::route_update::Role{role});
      return;
    }
    case AccentTarget::Area: {
      const doc::AreaId key{id};
      const Area* r = document.area(key);
      if (r != nullptr && r->role != role) push_area(builder, key, doc::area_update::Role{role});
      return;
    }
    case AccentTarget::Text: {
      const doc::TextId key{id};
      const Text* r = document.text(key);
      if (r != nullptr && r->role != role) push_text(builder, key, doc::text_update::Role{role});
      return;
    }
    case AccentTarget::Pin: {
      const doc::PinId key{id};
      const Pin* r = document.pin(key);
      if (r != nullptr && r->port_accent != role) push_pin(builder, key, doc::pin_update::PortAccent{role});
      return;
    }
  }
}

void place_label(const Document& document, CaptionTarget target, std::uint32_t id, doc::FracVal offset,
                 std::optional<doc::LabelSide> side, CommitBuilder& builder) {
  // `label` points into the record only for the comparisons; the pushes name the record again by
  // id.
  const doc::Label* label = nullptr;
  switch (target) {
    case CaptionTarget::BlockTitle:
    case CaptionTarget::BlockTypeLabel:
      if (const Block* block = document.block(doc::BlockId{id}))
        label = target == CaptionTarget::BlockTitle ? &block->title : &block->type_label;
      break;
    case CaptionTarget::AreaTitle:
      if (const Area* area = document.area(doc::AreaId{id})) label = &area->title;
      break;
  }
  if (label == nullptr) return;

  // Offset first, then side: the same record may receive both.
  std::vector<LabelUpdate> updates;
  if (label->offset != offset) updates.emplace_back(doc::label_update::Offset{offset});
  // The offset is always compared; the side only when one is given. The same offset with a new
  // side gives a single Side update.
  if (side && *side != label->side) updates.emplace_back(doc::label_update::Side{*side});

  // The switch tests the target again because the LabelUpdate alone does not say whether it
  // belongs in a block's Title, its TypeLabel, or an area's Title.
  for (LabelUpdate& update : updates) {
    switch (target) {
      case CaptionTarget::BlockTitle:
        push_block(builder, doc::BlockId{id}, doc::block_update::Title{std::move(update)});
        break;
      case CaptionTarget::BlockTypeLabel:
        push_block(builder, doc::BlockId{id}, doc::block_update::TypeLabel{std::move(update)});
        break;
      case CaptionTarget::AreaTitle:
        push_area(builder, doc::AreaId{id}, doc::area_update::Title{std::move(update)});
        break;
    }
  }
}

}  // namespace tavrendol::editor::edit
