#pragma once
// Deleting part of a diagram without leaving a record that refers to a
// deleted one. The closure of a selection is everything that must go with
// it: the contents of selected blocks at every depth, the wires that end at
// any pin that goes (including wires in the enclosing scope), and the labels
// of every wire that goes. Copy and cut take the same closure, so the
// clipboard carries exactly what a delete would remove.
//
// Everything is found through the document index, so the cost follows the
// selection and its subtree, not the size of the diagram.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc/block_model.hpp"
#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/id.hpp"
#include "doc/index.hpp"
#include "editor/model/deletable.hpp"

namespace tavrendol::editor::edit {

// What every edit reads: a document and its index (part of the edit API).
using View = doc::DocIndex::View;

// What a selection item names. The first five agree with the shape kinds; the
// sixth is a wire here, where a shape's sixth kind is a block icon: icons are
// cleared from their block instead of reaching the closure, and wires are not
// shapes.
enum class ItemKind : std::uint32_t {
  Block = 0,
  Pin = 1,
  Text = 2,
  Area = 3,
  Image = 4,
  Route = 5,
};

struct Item {
  ItemKind kind = ItemKind::Block;
  std::uint32_t id = 0;
  friend constexpr bool operator==(Item, Item) = default;
};

// The item of a shape; none for a block icon, which the delete edit clears
// from its block instead.
std::optional<Item> item_of(model::ShapeId shape) noexcept;

// The items of a selection in its order: a route selection gives the route,
// a pin selection its pins, shapes their items without block icons.
std::vector<Item> items_of(const model::Deletable& selection);

struct Closure {
  // Parents before children: ascending (depth, id).
  std::vector<doc::BlockId> blocks;
  // The other lists ascend by id.
  std::vector<doc::PinId> pins;
  std::vector<doc::RouteId> routes;
  std::vector<doc::RouteLabelId> labels;
  std::vector<doc::TextId> texts;
  std::vector<doc::AreaId> areas;
  std::vector<doc::ImageId> images;

  // Items that name nothing in the view add nothing.
  static Closure of(const View& view, std::span<const Item> items);

  // One delete per listed record, each after every record that refers to it:
  // labels, wires, pins, texts, areas, images, then blocks deepest first
  // (among equal depths the higher id first).
  void push_deletes(doc::CommitBuilder& builder) const;

  bool empty() const noexcept;

  friend bool operator==(const Closure&, const Closure&) = default;
};

// The items in their order without the pins that cannot be deleted on their
// own: pins the document lacks and pins of a locked block. A locked block
// itself stays, and a pin whose owner block is missing stays.
std::vector<Item> deletable_items(const doc::Document& document, std::span<const Item> items);

// The delete edit: filters the items, builds their closure and pushes its
// deletes; pushes nothing when the closure is empty.
void selection(const View& view, std::span<const Item> items, doc::CommitBuilder& builder);

// The wires the document holds among `routes`, in list order, each with a
// copy of its record; missing ids are skipped. The clipboard's snapshot takes
// its wires through this.
std::vector<std::pair<doc::RouteId, doc::Route>> copy_routes(const doc::Document& document,
                                                                              std::span<const doc::RouteId> routes);

}  // namespace tavrendol::editor::edit
