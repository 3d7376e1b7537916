#include "store/handle/named.hpp"

#include <set>

#include "doc/ops.hpp"

namespace tavrendol::store::handle {

std::vector<doc::EntityRef> named(const doc::Commit& commit, std::size_t limit) {
  std::vector<doc::EntityRef> out;
  if (limit == 0) return out;
  // The set keeps the duplicate test from going quadratic over long lists.
  std::set<doc::EntityRef> seen;
  for (const doc::OpCodes& op : commit.ops) {
    doc::EntityRef entity = doc::entity(op);
    if (!seen.insert(entity).second) continue;
    out.push_back(std::move(entity));
    if (out.size() == limit) break;
  }
  return out;
}

}  // namespace tavrendol::store::handle
