#pragma once
// What one revision worked on: the entities it touched and the block inside
// which the work happened. The tools' spotlight frames those entities after
// an undo or redo.

#include <optional>
#include <vector>

#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/entity_ref.hpp"
#include "doc/id.hpp"

namespace tavrendol::store::worked {

struct Worked {
  // Each entity once, in first-occurrence order.
  std::vector<doc::EntityRef> touched;
  doc::BlockId scope;  // 0 = none

  // From the document before the commit is folded: the commit's entities in
  // operation order, and the scope of the first of them that has one (also
  // when that scope is 0). Entities the commit creates are not found in the
  // document and give no scope.
  static Worked of(const doc::Document& document, const doc::Commit& commit);

  friend bool operator==(const Worked&, const Worked&) = default;
};

// The block whose inside shows the entity, each record looked up in `first`
// and, when that lacks it, in `fallback`: a block's parent, a pin's owning
// block's parent, the owner of a route, text, area or image, and the owner
// of a route label's route. None for the document and assets, and for a
// record found in neither document (or a label whose route is in neither); 0
// for a pin found without its owning block.
std::optional<doc::BlockId> scope_of(const doc::Document& first,
                                         const doc::Document& fallback, const doc::EntityRef& entity);

}  // namespace tavrendol::store::worked
