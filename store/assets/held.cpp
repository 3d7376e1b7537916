/*
 * Keeps this session's artwork in an in-memory map keyed by hash, so find and put never reach
 * storage.
 */
#include "store/assets/held.hpp"

namespace tavrendol::store::assets {

std::string Held::names(const AssetHash& hash) const { return doc::to_string(hash) + " in this session"; }

storage::IoResult<Found> Held::find(const AssetHash& hash) {
  auto it = assets_.find(hash);
  // An absent hash becomes a NotFound storage error, like a missing file.
  if (it == assets_.end()) return std::unexpected(storage::IoError(storage::ErrorKind::NotFound));
  auto payload = it->second.payload();
  return Found{it->second.kind(), storage::Bytes(payload.begin(), payload.end())};
}

storage::IoResult<void> Held::put(const AssetHash& hash, const Asset& asset) {
  // Success is reported even when the hash was already held.
  assets_.try_emplace(hash, asset);
  return {};
}

}  // namespace tavrendol::store::assets
