/*
 * Fetches a payload and accepts it only when its BLAKE3 digest equals the requested hash;
 * otherwise it returns a Missing or Replaced fault.
 */
#include "store/assets/hydrate.hpp"

#include <memory>

#include "base/blake3.hpp"

namespace tavrendol::store::assets {

std::expected<Asset, AssetFault> hydrate(AssetSource& source, const AssetHash& hash) {
  storage::IoResult<Found> found = source.find(hash);
  if (!found) return std::unexpected(AssetFault(asset_fault::Missing{source.names(hash), std::move(found.error())}));
  AssetHash digest{base::blake3(found->bytes)};
  if (digest != hash) return std::unexpected(AssetFault(asset_fault::Replaced{source.names(hash), digest, hash}));
  // The bytes move into shared, read-only storage only after the check passes.
  return Asset{found->kind, std::make_shared<const storage::Bytes>(std::move(found->bytes))};
}

}  // namespace tavrendol::store::assets
