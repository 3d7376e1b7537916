#pragma once
// The container's "revs" directory as the backing of revision copies: one
// file a revision, named by revs::entry.

#include "store/container/container.hpp"
#include "store/revs/backing.hpp"

namespace tavrendol::store::container {

class Revs final : public revs::Backing {
 public:
  explicit Revs(Container& container) : container_(container) {}

  // Container::write of the revision's entry.
  storage::IoResult<void> put(std::uint64_t rev, std::span<const std::uint8_t> bytes) override;
  storage::IoResult<void> put_fragments(std::uint64_t rev, const storage::Fragments& fragments) override;
  // Container::read of the revision's entry.
  storage::IoResult<std::optional<storage::Bytes>> get(std::uint64_t rev) override;
  storage::IoResult<std::optional<storage::Fragments>> get_fragments(std::uint64_t rev) override;
  // The storage's naming of the entry: "revs/000001.json.gz of scale.tvd".
  std::string names(std::uint64_t rev) const override;

 private:
  Container& container_;
};

}  // namespace tavrendol::store::container
