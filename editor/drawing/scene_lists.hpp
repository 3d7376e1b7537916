#pragma once
// What the scene's lists of one frame keep for the next: the visible blocks
// with their pins and the pins' accents, and the visible wires. Gathering
// them costs a record lookup for every pin and every wire on view, and a
// frame over a diagram that stands still (a hover, a press, the pointer at
// rest) gathers exactly what the last one did.
//
// The lists follow from the document value the view reads (its stamp: the
// index and the pin accents are derived from that value alone), the scope on
// view and the identifiers the viewport lets through, so the memo keeps them
// under exactly that key. The lists hold the document value itself, so that
// the records they point into live as long as they do. The session
// keeps one and lends it to each frame's drawing view
// (DrawingView::keep_lists_in).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "doc/id.hpp"
#include "editor/model/block_shape.hpp"
#include "editor/model/shape_ref.hpp"
#include "editor/model/wire.hpp"

namespace tavrendol::editor::drawing {

class DrawingView;

// One visible block: its record and where its pins sit in the lists' pins.
struct ListedBlock {
  model::ShapeId id;
  const doc::Block* block = nullptr;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  bool has_children = false;
};

// What the scene passes walk, in layer order.
struct SceneListing {
  // The document value the records below were read from, held so that they
  // live as long as the lists.
  std::optional<doc::Document> document;
  std::vector<ListedBlock> blocks;
  // Every listed block's pins, one block after the other, and beside each
  // pin its accent seen from the scope.
  std::vector<model::BlockPin> pins;
  std::vector<std::optional<std::uint8_t>> accents;
  // The scope's routes that have a wire, with it, in the order asked for,
  // and the same routes alone.
  std::vector<std::pair<doc::RouteId, model::Wire>> wires;
  std::vector<doc::RouteId> routes;
};

// What the view lets through: every block and route of the scope, or the
// listed identifiers of each kind, ascending.
struct SceneListed {
  bool everything = true;
  std::span<const std::uint32_t> blocks;
  std::span<const std::uint32_t> routes;
};

// The lists as the view reads them now.
SceneListing gather_listing(const DrawingView& d, SceneListed listed);

class SceneLists {
 public:
  // The lists for the view and what it lets through, gathered anew unless
  // the last ones asked for were of the same document value, scope and
  // identifiers. Shared, so that a paint nested in another's pass (through
  // another view lent the same memo) leaves the outer one's lists standing.
  std::shared_ptr<const SceneListing> listing(const DrawingView& d, SceneListed listed);

 private:
  // None before the first call.
  std::shared_ptr<const SceneListing> listing_;
  std::vector<doc::BlockId> scope_;
  bool everything_ = true;
  std::vector<std::uint32_t> blocks_;
  std::vector<std::uint32_t> routes_;
};

}  // namespace tavrendol::editor::drawing
