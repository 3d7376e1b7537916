#pragma once
// The JSON form of an asset: an object of exactly one member whose key names
// the case and whose value is the payload, {"svg":"<svg…"} or {"png":"iVBO…"}.
//
// Reading: a bare "svg" or "png" fails with "invalid type: unit variant,
// expected newtype variant" (a bare name carries no payload); any other name,
// as a string or as the key, with "unknown variant `{}`, expected `svg` or
// `png`"; a second member with "expected value"; an empty object with
// "expected value"; a number, true, false, null or an array with "expected
// value".

#include <array>
#include <expected>
#include <string_view>

#include "doc/asset.hpp"
#include "doc/json/reader.hpp"
#include "doc/json/write_error.hpp"
#include "doc/json/writer.hpp"

namespace tavrendol::doc::json {

// The keys of the two cases, in the order of Asset::Kind.
inline constexpr std::array<std::string_view, 2> ASSET_NAMES{"svg", "png"};

// Fails only for an SVG payload that is not UTF-8, having written nothing.
[[nodiscard]] std::expected<void, WriteError> write_asset(Writer& w, const Asset& asset);

[[nodiscard]] bool read_asset(Reader& r, Asset& out);

// For lists and maps of assets. Reading only: writing an asset can fail, so
// its writers call write_asset themselves.
struct AssetReader {
  [[nodiscard]] static bool read(Reader& r, Asset& out) { return read_asset(r, out); }
};

}  // namespace tavrendol::doc::json
