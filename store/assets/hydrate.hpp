#pragma once
// Fetching artwork back: a payload is only trusted when its bytes still hash
// to the address they were filed under.

#include <expected>

#include "store/assets/asset_fault.hpp"
#include "store/assets/source.hpp"

namespace tavrendol::store::assets {

// Missing when the source cannot give the payload, Replaced when its bytes
// hash to something else. Nothing is repaired or rewritten.
std::expected<Asset, AssetFault> hydrate(AssetSource& source, const AssetHash& hash);

}  // namespace tavrendol::store::assets
