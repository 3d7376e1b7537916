#pragma once
// The revision copies of a session without a container, held in memory.

#include <map>

#include "store/revs/backing.hpp"

namespace tavrendol::store::revs {

class Memory final : public Backing {
 public:
  // Never fails.
  storage::IoResult<void> put(std::uint64_t rev, std::span<const std::uint8_t> bytes) override;
  // A copy of the bytes, or none; never fails.
  storage::IoResult<std::optional<storage::Bytes>> get(std::uint64_t rev) override;
  // "rev {} of this session"
  std::string names(std::uint64_t rev) const override;

  const std::map<std::uint64_t, storage::Bytes>& copies() const noexcept { return copies_; }

 private:
  std::map<std::uint64_t, storage::Bytes> copies_;
};

}  // namespace tavrendol::store::revs
