#pragma once
// What drawing code asks of the live canvas besides drawing: a text-edit
// field, keyed animations and the pointer's world position, and the stable
// widget identities those are keyed by.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/siphash.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "paint/easing.hpp"
#include "paint/font.hpp"
#include "paint/renderer.hpp"
#include "paint/shape_id.hpp"
#include "paint/theme.hpp"

namespace tavrendol::paint {

// Values a tool sets that the field carries to the shell unchanged; their
// meaning is settled between the tools and the shell.
struct ToolValues {
  std::uint32_t number = 0;
  bool first = false;
  bool second = false;
  friend bool operator==(const ToolValues&, const ToolValues&) = default;
};

// A text-editing tool's request for the frame's edit field.
struct EditText {
  std::uint64_t key = 0;  // hash_of the field's name and ids: stable across frames
  std::string text;
  std::optional<std::string_view> hint;  // a static text shown while empty
  Font font;
  std::optional<float> max_width;  // world units; absent is unbounded
  // World units. The tool gives the rectangle the field is placed against;
  // set_edit_text replaces it with the field's own.
  geom::Rect rect;
  Anchor anchor;
  bool multiline = false;
  EditorColors colors;
  std::optional<std::size_t> max_len;
  ToolValues extra;
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  // Places the frame's edit field; a later request replaces an earlier one.
  virtual void set_edit_text(EditText edit) = 0;
};

class Animator {
 public:
  virtual ~Animator() = default;
  virtual Animated animate(std::uint64_t key, Duration duration, float target) = 0;
  virtual std::optional<geom::Pos2> pointer_world() const = 0;
};

namespace detail {

inline void feed(base::SipHasher13& h, std::string_view text) noexcept {
  h.write(text);
  h.write_u8(0xFF);
}
// A flag or a byte enters as one byte.
template <class T>
  requires(std::same_as<T, bool> || std::same_as<T, std::uint8_t>)
void feed(base::SipHasher13& h, T v) noexcept {
  h.write_u8(static_cast<std::uint8_t>(v));
}
template <class T>
  requires(std::same_as<T, std::uint32_t> || std::same_as<T, std::int32_t>)
void feed(base::SipHasher13& h, T v) noexcept {
  h.write_u32(static_cast<std::uint32_t>(v));
}
template <class T>
  requires(std::same_as<T, std::uint64_t> || std::same_as<T, std::int64_t>)
void feed(base::SipHasher13& h, T v) noexcept {
  h.write_u64(static_cast<std::uint64_t>(v));
}
inline void feed(base::SipHasher13& h, const paint::ShapeId& shape) noexcept { paint::hash_into(h, shape); }

}  // namespace detail

// The identity of a canvas widget: SipHash-1-3 with zero keys over a static
// name and then the members in order. Texts end in 0xFF so that adjacent
// texts cannot run together; integers are little-endian at their own width
// (say which width with a typed value: 7u is 32-bit, std::uint64_t{7} 64-bit).
template <class... Members>
std::uint64_t hash_of(std::string_view name, const Members&... members) noexcept {
  base::SipHasher13 h;
  detail::feed(h, name);
  (detail::feed(h, members), ...);
  return h.finish();
}

}  // namespace tavrendol::paint
