#pragma once
// An image payload: the bytes of an SVG source or of a PNG file, shared and
// immutable, named everywhere by the BLAKE3 digest of those bytes.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "doc/hash.hpp"

namespace tavrendol::doc {

using Bytes = std::vector<std::uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;

// The digest is computed once, when the asset is made, and travels with every
// copy: drawing and filing name assets by digest every frame.
class Asset {
 public:
  enum class Kind : std::uint8_t {
    Svg,
    Png,
  };

  // An SVG payload of no bytes.
  Asset();
  // Takes the bytes over (a null pointer reads as no bytes).
  Asset(Kind kind, SharedBytes bytes);

  static Asset svg(Bytes payload);
  static Asset png(Bytes payload);

  Kind kind() const noexcept { return kind_; }
  // Copying an asset copies this pointer, never the bytes.
  const SharedBytes& bytes() const noexcept { return bytes_; }
  std::span<const std::uint8_t> payload() const noexcept {
    if (!bytes_) return {};
    return {bytes_->data(), bytes_->size()};
  }

  // The BLAKE3 digest of the payload; the kind does not enter it.
  const AssetHash& hash() const noexcept { return digest_; }

  // Equal kind and equal bytes (not merely the same pointer).
  friend bool operator==(const Asset& a, const Asset& b) noexcept;

 private:
  Kind kind_ = Kind::Svg;
  SharedBytes bytes_;
  AssetHash digest_;
};

}  // namespace tavrendol::doc
