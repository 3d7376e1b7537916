#pragma once
// Where artwork comes from and goes to. Payloads are addressed by the BLAKE3
// digest of their bytes; a source is asked for one by that digest, a sink is
// given one with it.

#include <string>

#include "doc/asset.hpp"
#include "doc/hash.hpp"
#include "store/storage/io_error.hpp"
#include "store/storage/storage.hpp"

namespace tavrendol::store::assets {

using doc::Asset;
using doc::AssetHash;

// A payload as a source holds it.
struct Found {
  Asset::Kind kind = Asset::Kind::Svg;
  storage::Bytes bytes;
  friend bool operator==(const Found&, const Found&) = default;
};

class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // Where the artwork of that hash lives, for messages.
  virtual std::string names(const AssetHash& hash) const = 0;
  virtual storage::IoResult<Found> find(const AssetHash& hash) = 0;
};

class AssetSink {
 public:
  virtual ~AssetSink() = default;
  // Files the asset under the hash as given; the bytes are not hashed here.
  virtual storage::IoResult<void> put(const AssetHash& hash, const Asset& asset) = 0;
};

}  // namespace tavrendol::store::assets
