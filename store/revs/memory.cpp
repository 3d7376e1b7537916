/*
 * Holds each revision's bytes in a map keyed by revision; get answers a copy, or an empty optional
 * when none was put.
 */
#include "store/revs/memory.hpp"

#include <fmt/format.h>

namespace tavrendol::store::revs {

storage::IoResult<void> Memory::put(std::uint64_t rev, std::span<const std::uint8_t> bytes) {
  // insert_or_assign makes a repeated put replace the earlier copy.
  copies_.insert_or_assign(rev, storage::Bytes(bytes.begin(), bytes.end()));
  return {};
}

storage::IoResult<std::optional<storage::Bytes>> Memory::get(std::uint64_t rev) {
  auto it = copies_.find(rev);
  if (it == copies_.end()) return std::optional<storage::Bytes>();
  return std::optional<storage::Bytes>(it->second);
}

std::string Memory::names(std::uint64_t rev) const { return fmt::format("rev {} of this session", rev); }

}  // namespace tavrendol::store::revs
