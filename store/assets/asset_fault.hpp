#pragma once
// Why fetching an asset failed.

#include <string>
#include <variant>

#include "doc/hash.hpp"
#include "store/storage/io_error.hpp"

namespace tavrendol::store::assets {

namespace asset_fault {
// The source could not give the payload.
struct Missing {
  std::string names;  // the source's naming of the hash
  storage::IoError error;
  friend bool operator==(const Missing&, const Missing&) = default;
};
// The payload found does not hash to its address.
struct Replaced {
  std::string names;
  doc::AssetHash digest;  // what the bytes hash to
  doc::AssetHash hash;    // what was asked for
  friend bool operator==(const Replaced&, const Replaced&) = default;
};
}  // namespace asset_fault

using AssetFault = std::variant<asset_fault::Missing, asset_fault::Replaced>;

std::string message(const AssetFault& fault);

}  // namespace tavrendol::store::assets
