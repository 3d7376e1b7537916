#pragma once
// An image payload: the bytes of an SVG source or of a PNG file, shared and
// immutable, named everywhere by the BLAKE3 digest of those bytes.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "doc/hash.hpp"

namespace tavrendol::doc::block_model {

using Bytes = std::vector<std::uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;

struct Asset {
  enum class Kind : std::uint8_t {
    Svg,
    Png,
  };
  Kind kind = Kind::Svg;
  // Copying an asset copies this pointer, never the bytes. Never null in an
  // asset made by svg() or png(); a null pointer reads as no bytes.
  SharedBytes bytes;

  static Asset svg(Bytes payload);
  static Asset png(Bytes payload);

  std::span<const std::uint8_t> payload() const noexcept {
    if (!bytes) return {};
    return {bytes->data(), bytes->size()};
  }

  // The BLAKE3 digest of the payload; the kind does not enter it.
  hash::AssetHash hash() const;

  // Equal kind and equal bytes (not merely the same pointer).
  friend bool operator==(const Asset& a, const Asset& b) noexcept;
};

}  // namespace tavrendol::doc::block_model
