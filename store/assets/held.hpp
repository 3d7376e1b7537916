#pragma once
// The artwork of this session, by content hash: a source and a sink that
// never touch a storage.

#include <map>

#include "store/assets/source.hpp"

namespace tavrendol::store::assets {

class Held final : public AssetSource, public AssetSink {
 public:
  // "{hash} in this session"
  std::string names(const AssetHash& hash) const override;
  // The stored kind and a copy of the bytes; NotFound when absent.
  storage::IoResult<Found> find(const AssetHash& hash) override;
  // The first payload put under a hash stays; a later one is ignored.
  storage::IoResult<void> put(const AssetHash& hash, const Asset& asset) override;

  const std::map<AssetHash, Asset>& assets() const noexcept { return assets_; }

 private:
  std::map<AssetHash, Asset> assets_;
};

}  // namespace tavrendol::store::assets
