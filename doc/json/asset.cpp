/*
 * Writes an asset as a one-member object keyed by its kind name. Reads it back through the
 * reader's enum path, which hands the matched case index to a callback that picks the payload
 * codec.
 */
#include "doc/json/asset.hpp"

#include <memory>
#include <span>
#include <utility>

#include "doc/json/payload.hpp"

namespace tavrendol::doc::json {

std::expected<void, WriteError> write_asset(Writer& w, const Asset& asset) {
  const std::size_t start = w.out().size();
  w.begin_object();
  w.plain_key(ASSET_NAMES[static_cast<std::size_t>(asset.kind())]);
  switch (asset.kind()) {
    case Asset::Kind::Svg:
      if (auto written = svg_payload::write(w, asset.payload()); !written) {
        // Cuts the output back to its size before the opening brace, so a refused SVG payload
        // leaves no partial object behind.
        w.out().resize(start);
        return written;
      }
      break;
    case Asset::Kind::Png: png_payload::write(w, asset.payload()); break;
  }
  w.end_object();
  return {};
}

bool read_asset(Reader& r, Asset& out) {
  std::size_t index = 0;
  return r.read_enum(std::span<const std::string_view>(ASSET_NAMES), index, [&](std::size_t kind, bool braced) {
    if (!braced) return r.invalid_type(Unexpected::unit_variant(), "newtype variant");
    Bytes bytes;
    // Case 0 is "svg" in ASSET_NAMES, so any other matched case reads as PNG.
    const bool ok = kind == 0 ? svg_payload::read(r, bytes) : png_payload::read(r, bytes);
    if (!ok) return false;
    out = Asset{static_cast<Asset::Kind>(kind), std::make_shared<const Bytes>(std::move(bytes))};
    return true;
  });
}

}  // namespace tavrendol::doc::json
