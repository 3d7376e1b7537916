#include "doc/asset.hpp"

#include <algorithm>

#include "base/blake3.hpp"

namespace tavrendol::doc::block_model {

Asset Asset::svg(Bytes payload) { return Asset{Kind::Svg, std::make_shared<const Bytes>(std::move(payload))}; }

Asset Asset::png(Bytes payload) { return Asset{Kind::Png, std::make_shared<const Bytes>(std::move(payload))}; }

hash::AssetHash Asset::hash() const { return hash::AssetHash{base::blake3(payload())}; }

bool operator==(const Asset& a, const Asset& b) noexcept {
  if (a.kind != b.kind) return false;
  if (a.bytes == b.bytes) return true;
  return std::ranges::equal(a.payload(), b.payload());
}

}  // namespace tavrendol::doc::block_model
