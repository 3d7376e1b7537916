/*
 * Serves and stores artwork payloads in the container's assets directory. Both go through the
 * container's read and write, so a mirrored storage is answered from its mirror and written into
 * it.
 */
#include "store/container/artwork.hpp"

#include "store/assets/asset_entry.hpp"
#include "store/storage/ready_now.hpp"

namespace tavrendol::store::container {

using assets::Asset;

std::string Artwork::names(const assets::AssetHash& hash) const {
  return container_.storage().names(assets::asset_stem(hash));
}

storage::IoResult<assets::Found> Artwork::find(const assets::AssetHash& hash) {
  // The order matters: a hash stored in both forms is always found as SVG. A read error on the SVG
  // entry ends the search before the PNG is tried.
  for (Asset::Kind kind : {Asset::Kind::Svg, Asset::Kind::Png}) {
    auto bytes = container_.read(assets::asset_entry(hash, kind));
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    if (*bytes) return assets::Found{kind, std::move(**bytes)};
  }
  return std::unexpected(storage::IoError(storage::ErrorKind::NotFound));
}

storage::IoResult<void> Artwork::put(const assets::AssetHash& hash, const Asset& asset) {
  const storage::Entry entry = assets::asset_entry(hash, asset.kind());
  // With a mirror, presence is judged from the mirror alone, so a file written earlier in this
  // session counts as already there.
  if (const auto& mirror = container_.kept()) {
    if (mirror->files.contains(entry)) return {};
    return container_.write(entry, asset.payload());
  }
  storage::IoResult<bool> exists = storage::ready_now(container_.storage().exists(entry));
  if (!exists) return std::unexpected(std::move(exists.error()));
  if (*exists) return {};
  return container_.write(entry, asset.payload());
}

}  // namespace tavrendol::store::container
