#pragma once
// The identity of one shape on the canvas: which kind of record it presents
// and that record's identifier. Widget identities hash it.

#include <compare>
#include <cstdint>

#include "base/siphash.hpp"

namespace tavrendol::paint {

enum class ShapeKind : std::uint8_t { Block = 0, Port = 1, Text = 2, Area = 3, Image = 4, Icon = 5 };

struct ShapeId {
  ShapeKind kind = ShapeKind::Block;
  std::uint32_t id = 0;
  // Ordered by kind, then identifier.
  friend auto operator<=>(const ShapeId&, const ShapeId&) = default;
};

// The kind's index as 8 little-endian bytes, then the identifier as 4.
inline void hash_into(base::SipHasher13& hasher, const ShapeId& shape) noexcept {
  hasher.write_u64(static_cast<std::uint64_t>(shape.kind));
  hasher.write_u32(shape.id);
}

}  // namespace tavrendol::paint
