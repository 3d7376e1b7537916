#include "store/assets/asset_entry.hpp"

namespace tavrendol::store::assets {

std::string_view extension(doc::block_model::Asset::Kind kind) noexcept {
  return kind == doc::block_model::Asset::Kind::Png ? "png" : "svg";
}

storage::Entry asset_entry(const doc::hash::AssetHash& hash, doc::block_model::Asset::Kind kind) {
  std::string name = doc::hash::to_string(hash);
  name += '.';
  name += extension(kind);
  return storage::Entry::under(storage::Entry(storage::entries::ASSETS), name);
}

storage::Entry asset_stem(const doc::hash::AssetHash& hash) {
  return storage::Entry::under(storage::Entry(storage::entries::ASSETS), doc::hash::to_string(hash));
}

}  // namespace tavrendol::store::assets
