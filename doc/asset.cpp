/*
 * Builds assets with their BLAKE3 digest computed once from the payload, and compares them cheaply
 * first (kind, shared pointer, digest) before comparing bytes.
 */
#include "doc/asset.hpp"

#include <algorithm>

#include "base/blake3.hpp"

namespace tavrendol::doc {

Asset::Asset() : Asset(Kind::Svg, nullptr) {}

Asset::Asset(Kind kind, SharedBytes bytes) : kind_(kind), bytes_(std::move(bytes)) {
  digest_ = AssetHash{base::blake3(payload())};
}

Asset Asset::svg(Bytes payload) { return Asset(Kind::Svg, std::make_shared<const Bytes>(std::move(payload))); }

Asset Asset::png(Bytes payload) { return Asset(Kind::Png, std::make_shared<const Bytes>(std::move(payload))); }

bool operator==(const Asset& a, const Asset& b) noexcept {
  if (a.kind_ != b.kind_) return false;
  // A shared pointer means identical bytes, and different digests mean different bytes, so the
  // full byte comparison runs only when digests match.
  if (a.bytes_ == b.bytes_) return true;
  if (a.digest_ != b.digest_) return false;
  return std::ranges::equal(a.payload(), b.payload());
}

}  // namespace tavrendol::doc
