#pragma once
// How the render functions turn a theme role into what the renderer takes: a
// fill, or a stroke of a width. Every colour passes through the style, so a
// ghost drawn with a halved factor fades everything it draws alike.

#include <cstdint>
#include <optional>

#include "editor/model/style.hpp"
#include "paint/renderer.hpp"
#include "paint/theme.hpp"

namespace tavrendol::editor::render {

// A width as the renderer takes it: a negative or NaN width is drawn as 0.
constexpr float width(float w) noexcept { return w > 0.0f ? w : 0.0f; }

inline paint::Fill fill(const model::Style& style, paint::Role role) noexcept { return style.color(role); }

inline paint::Stroke stroke(const model::Style& style, paint::Role role, float w) noexcept {
  paint::Fill c = style.color(role);
  return paint::Stroke{width(w), c.opacity, c.base};
}

// No colour: what an outline of width 0, or a shape without a fill, takes.
inline paint::Fill no_fill(const model::Style& style) noexcept { return style.color(paint::Role::Transparent); }
inline paint::Stroke no_stroke(const model::Style& style) noexcept {
  return stroke(style, paint::Role::Transparent, 0.0f);
}

// The theme's accent role Accent0 … Accent7 for a highlight index below 8;
// none for anything else.
constexpr std::optional<paint::Role> accent(std::optional<std::uint8_t> index) noexcept {
  if (!index || *index >= 8) return std::nullopt;
  return static_cast<paint::Role>(static_cast<std::uint8_t>(paint::Role::Accent0) + *index);
}

// A record's accent (Accent1 … Accent8, code 1 to 8) as the theme's Accent0 …
// Accent7; `plain` for Accent0, which means no accent.
constexpr paint::Role record_accent(std::uint8_t code, paint::Role plain) noexcept {
  if (code == 0 || code > 8) return plain;
  return static_cast<paint::Role>(static_cast<std::uint8_t>(paint::Role::Accent0) + code - 1);
}

}  // namespace tavrendol::editor::render
