#pragma once
// Edits of the words and colours of a diagram: a pin's name, type and tag, a
// block's type label and title, an area's title, a wire's name, a text box's
// content, the accent of any record, and where a block's or area's captions
// sit. Each appends updates only where something changes; an edit that
// changes nothing pushes nothing, and the gesture reports it as declined.
//
// Texts are compared byte for byte and stored exactly as given.

#include <cstdint>
#include <optional>
#include <string_view>

#include "doc/block_model.hpp"
#include "doc/commit.hpp"
#include "doc/document.hpp"

namespace tavrendol::editor::edit {

using doc::CommitBuilder;
using doc::Document;

// The records that carry an accent, and the field it is stored in: a block's,
// route's, area's or text box's `role`, a pin's `port_accent`.
enum class AccentTarget : std::uint8_t { Block, Route, Area, Text, Pin };

// The captions that can be placed.
enum class CaptionTarget : std::uint8_t { BlockTitle, BlockTypeLabel, AreaTitle };

// The records that have a title.
enum class TitleTarget : std::uint8_t { Block, Area };

// A requested accent: none is no accent, 0 to 6 the accents 1 to 7, anything
// larger the last accent.
doc::Role accent_role(std::optional<std::uint32_t> requested) noexcept;

// The name (or type name), then a rectangle widened to `min_width` grid units
// when it is narrower; both compared with the pin as it was before the edit.
void rename_pin(const Document& document, doc::PinId pin, std::string_view name, std::uint32_t min_width,
                CommitBuilder& builder);
void retype_pin(const Document& document, doc::PinId pin, std::string_view type_name, std::uint32_t min_width,
                CommitBuilder& builder);

void set_tag(const Document& document, doc::PinId pin, std::string_view tag, CommitBuilder& builder);

void rename_type(const Document& document, doc::BlockId block, std::string_view text, CommitBuilder& builder);

// An empty title is stored as empty: a title is never deleted.
void rename_title(const Document& document, TitleTarget target, std::uint32_t id, std::string_view text,
                  CommitBuilder& builder);

// A blank name changes nothing (clearing a wire's name is the drawing's own
// edit); any other name is stored untrimmed.
void rename_route(const Document& document, doc::RouteId route, std::string_view name, CommitBuilder& builder);

// Blank content deletes the text box: a box its user emptied disappears in
// the same gesture.
void edit_text(const Document& document, doc::TextId text, std::string_view content, CommitBuilder& builder);

void set_accent(const Document& document, AccentTarget target, std::uint32_t id,
                std::optional<std::uint32_t> requested, CommitBuilder& builder);

// Up to two updates of the caption's record: its offset, then its side when a
// side is given; each only when it differs.
void place_label(const Document& document, CaptionTarget target, std::uint32_t id, doc::FracVal offset,
                 std::optional<doc::LabelSide> side, CommitBuilder& builder);

}  // namespace tavrendol::editor::edit
