#include "editor/edit/clipboard.hpp"

#include <algorithm>
#include <vector>

#include "editor/model/units.hpp"

namespace tavrendol::editor::edit {

namespace {

using doc::Document;
using doc::AssetHash;
using doc::BlockId;

// Appends (id, copy of the record) for every listed id the document holds.
template <class K, class Record>
void copy_records(const Document& document, std::span<const doc::Id<K>> ids,
                  std::vector<std::pair<doc::Id<K>, Record>>& out) {
  out.reserve(ids.size());
  for (const doc::Id<K> id : ids) {
    if (const Record* record = document.record(id)) out.emplace_back(id, *record);
  }
}

// The snapshot's block identifiers, sorted, for the root test.
std::vector<BlockId> block_set(const Snapshot& snapshot) {
  std::vector<BlockId> ids;
  ids.reserve(snapshot.blocks.size());
  for (const auto& [id, block] : snapshot.blocks) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// The grid coordinate of a fixed-point canvas value: narrowed to single
// precision first, then divided and rounded as every canvas value is.
std::int32_t grid_of(doc::FracVal value) noexcept { return model::to_grid(value.to_canvas()); }

}  // namespace

Snapshot snapshot_of(const Document& document, const Closure& closure) {
  Snapshot out;
  copy_records(document, std::span(closure.blocks), out.blocks);
  copy_records(document, std::span(closure.pins), out.pins);
  copy_records(document, std::span(closure.routes), out.routes);
  copy_records(document, std::span(closure.labels), out.labels);
  copy_records(document, std::span(closure.texts), out.texts);
  copy_records(document, std::span(closure.areas), out.areas);
  copy_records(document, std::span(closure.images), out.images);

  // A block without an icon names the zero digest; it is collected like any
  // other and simply matches no payload.
  std::vector<AssetHash> digests;
  digests.reserve(out.blocks.size() + out.images.size());
  for (const auto& [id, block] : out.blocks) digests.push_back(block.icon.asset);
  for (const auto& [id, image] : out.images) digests.push_back(image.asset);
  std::sort(digests.begin(), digests.end());
  digests.erase(std::unique(digests.begin(), digests.end()), digests.end());
  for (const AssetHash& digest : digests) {
    if (digest.is_zero()) continue;
    if (const doc::Asset* asset = document.asset(digest)) out.assets.push_back(*asset);
  }
  return out;
}

std::optional<geom::GridPoint> snapshot_origin(const Snapshot& snapshot) {
  const std::vector<BlockId> inside = block_set(snapshot);
  const auto is_root = [&](BlockId owner) { return !std::binary_search(inside.begin(), inside.end(), owner); };

  std::optional<geom::GridPoint> corner;
  const auto take = [&](std::int32_t x, std::int32_t y) {
    if (!corner) {
      corner = geom::GridPoint{x, y};
      return;
    }
    corner->x = std::min(corner->x, x);
    corner->y = std::min(corner->y, y);
  };
  for (const auto& [id, block] : snapshot.blocks)
    if (is_root(block.parent)) take(block.rect.top_left.x, block.rect.top_left.y);
  for (const auto& [id, pin] : snapshot.pins)
    if (is_root(pin.owner)) take(pin.rect.top_left.x, pin.rect.top_left.y);
  for (const auto& [id, text] : snapshot.texts)
    if (is_root(text.owner)) take(text.pos.x, text.pos.y);
  for (const auto& [id, area] : snapshot.areas)
    if (is_root(area.owner)) take(area.rect.top_left.x, area.rect.top_left.y);
  for (const auto& [id, image] : snapshot.images)
    if (is_root(image.owner)) take(grid_of(image.rect.top_left.x), grid_of(image.rect.top_left.y));
  return corner;
}

Clipboard cut(const View& view, std::span<const Item> targets, std::uint64_t from,
              doc::CommitBuilder& builder) {
  // A cut never takes a pin off a locked block, though a copy of the same
  // selection would carry it.
  const std::vector<Item> kept = edit::deletable_items(view.document, targets);
  const Closure closure = Closure::of(view, kept);
  Snapshot snapshot = snapshot_of(view.document, closure);
  closure.push_deletes(builder);
  return Clipboard::v2(std::move(snapshot), origin::Cut{from});
}

}  // namespace tavrendol::editor::edit
