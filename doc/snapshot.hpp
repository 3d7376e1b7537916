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

namespace tavrendol::doc::clipboard {

struct Snapshot {
  std::vector<std::pair<id::BlockId, block_model::Block>> blocks;
  std::vector<std::pair<id::PinId, block_model::Pin>> pins;
  std::vector<std::pair<id::RouteId, block_model::Route>> routes;
  std::vector<std::pair<id::RouteLabelId, block_model::RouteLabel>> labels;
  std::vector<std::pair<id::TextId, block_model::Text>> texts;
  std::vector<std::pair<id::AreaId, block_model::Area>> areas;
  std::vector<std::pair<id::ImageId, block_model::Image>> images;
  std::vector<block_model::Asset> assets;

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

}  // namespace tavrendol::doc::clipboard
