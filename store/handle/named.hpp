#pragma once
// The entities a commit works on, as a manifest row and a worked record list
// them.

#include <cstddef>
#include <limits>
#include <vector>

#include "doc/commit.hpp"
#include "doc/entity_ref.hpp"

namespace tavrendol::store::handle {

// Each operation's entity in operation order, an entity already listed
// skipped, stopping once `limit` entities are listed. A row keeps at most 64
// and only needs to know whether there were more, so the store asks for 65
// and a seed of thousands of records is not walked to its end.
std::vector<doc::EntityRef> named(const doc::Commit& commit,
                                  std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace tavrendol::store::handle
