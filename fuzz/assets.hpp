#pragma once
// What the text-reading fuzz targets allow a read asset: an SVG payload read
// from a byte array is taken as it is, UTF-8 or not, and one that is not
// cannot be written back as a JSON string.

#include <string_view>

#include "base/utf8_check.hpp"
#include "doc/asset.hpp"

namespace tavrendol::fuzzing {

inline bool unwritable_svg(const doc::Asset& asset) {
  const auto p = asset.payload();
  return asset.kind() == doc::Asset::Kind::Svg &&
         !base::check(std::string_view(reinterpret_cast<const char*>(p.data()), p.size()));
}

}  // namespace tavrendol::fuzzing
