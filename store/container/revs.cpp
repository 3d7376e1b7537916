/*
 * Maps revision numbers onto entries under revs through revs::entry and forwards each operation to
 * the container. Revision files therefore follow the container's mirror or its direct storage
 * path.
 */
#include "store/container/revs.hpp"

#include "store/revs/entry.hpp"

namespace tavrendol::store::container {

storage::IoResult<void> Revs::put(std::uint64_t rev, std::span<const std::uint8_t> bytes) {
  return container_.write(revs::entry(rev), bytes);
}

storage::IoResult<void> Revs::put_fragments(std::uint64_t rev, const storage::Fragments& fragments) {
  // The fragments overload of Container::write, which joins the fragments into one payload when
  // there is a mirror.
  return container_.write(revs::entry(rev), fragments);
}

storage::IoResult<std::optional<storage::Fragments>> Revs::get_fragments(std::uint64_t rev) {
  return container_.read_fragments(revs::entry(rev));
}

storage::IoResult<std::optional<storage::Bytes>> Revs::get(std::uint64_t rev) {
  return container_.read(revs::entry(rev));
}

std::string Revs::names(std::uint64_t rev) const { return container_.storage().names(revs::entry(rev)); }

}  // namespace tavrendol::store::container
