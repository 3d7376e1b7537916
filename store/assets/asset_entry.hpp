#pragma once
// The file of one artwork payload: "assets/" + 64 hex digits + ".svg" or
// ".png". The file name is the only record of the kind.

#include <string_view>

#include "doc/asset.hpp"
#include "doc/hash.hpp"
#include "store/storage/entry.hpp"

namespace tavrendol::store::assets {

// "svg" or "png".
std::string_view extension(doc::Asset::Kind kind) noexcept;

storage::Entry asset_entry(const doc::AssetHash& hash, doc::Asset::Kind kind);

// The entry without its extension, as messages name the artwork.
storage::Entry asset_stem(const doc::AssetHash& hash);

}  // namespace tavrendol::store::assets
