/*
 * Builds the storage entries that name an artwork payload: the hash's text form under the assets
 * entry, with an extension from the kind or without one.
 */
#include "store/assets/asset_entry.hpp"

namespace tavrendol::store::assets {

std::string_view extension(doc::Asset::Kind kind) noexcept {
  // Any kind other than Png gets "svg".
  return kind == doc::Asset::Kind::Png ? "png" : "svg";
}

storage::Entry asset_entry(const doc::AssetHash& hash, doc::Asset::Kind kind) {
  std::string name = doc::to_string(hash);
  name += '.';
  name += extension(kind);
  return storage::Entry::under(storage::Entry(storage::entries::ASSETS), name);
}

storage::Entry asset_stem(const doc::AssetHash& hash) {
  return storage::Entry::under(storage::Entry(storage::entries::ASSETS), doc::to_string(hash));
}

}  // namespace tavrendol::store::assets
