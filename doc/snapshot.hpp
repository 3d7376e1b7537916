#pragma once
// The clipboard's copy of records and their assets: plain lists, each record
// a value of its own (not shared with any document), in the order of the
// clipboard text, repeats included.

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/asset.hpp"
#include "doc/block_model.hpp"
#include "doc/id.hpp"

namespace tavrendol::doc {

struct Snapshot {
  std::vector<std::pair<BlockId, Block>> blocks;
  std::vector<std::pair<PinId, Pin>> pins;
  std::vector<std::pair<RouteId, Route>> routes;
  std::vector<std::pair<RouteLabelId, RouteLabel>> labels;
  std::vector<std::pair<TextId, Text>> texts;
  std::vector<std::pair<AreaId, Area>> areas;
  std::vector<std::pair<ImageId, Image>> images;
  std::vector<Asset> assets;

  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// The fields of a snapshot, in field order.
enum class SnapshotField : std::uint8_t { Blocks, Pins, Routes, Labels, Texts, Areas, Images, Assets };
inline constexpr std::size_t SNAPSHOT_FIELD_COUNT = 8;

// The field a key names: "blocks", "pins", "routes", "labels", "texts",
// "areas", "images" or "assets", exactly (case matters); none for any other
// text.
std::optional<SnapshotField> snapshot_field(std::string_view key) noexcept;

// The key of a field.
std::string_view key_of(SnapshotField field) noexcept;

}  // namespace tavrendol::doc
