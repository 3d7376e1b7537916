#pragma once
// Where revision copies live: a container's "revs" directory, or a map in
// the session when there is no container.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "store/storage/io_error.hpp"
#include "store/storage/storage.hpp"

namespace tavrendol::store::revs {

class Backing {
 public:
  virtual ~Backing() = default;
  // Stores the copy of the revision, replacing one already there.
  virtual storage::IoResult<void> put(std::uint64_t rev, std::span<const std::uint8_t> bytes) = 0;
  // The revision's copy, or none when it was never put.
  virtual storage::IoResult<std::optional<storage::Bytes>> get(std::uint64_t rev) = 0;
  // Where that revision's copy lives, for messages.
  virtual std::string names(std::uint64_t rev) const = 0;
};

}  // namespace tavrendol::store::revs
