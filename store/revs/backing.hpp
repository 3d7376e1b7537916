#pragma once
// Where revision copies live: a container's "revs" directory, or a map in
// the session when there is no container.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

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
  // The same for a copy in fragments, which a backing may keep as they are; by
  // default they are joined and put.
  virtual storage::IoResult<void> put_fragments(std::uint64_t rev, const storage::Fragments& fragments) {
    const storage::Bytes bytes = fragments.joined();
    return put(rev, bytes);
  }
  // The copy in the fragments it was put in where the backing kept them; by
  // default the bytes got, as one fragment.
  virtual storage::IoResult<std::optional<storage::Fragments>> get_fragments(std::uint64_t rev) {
    storage::IoResult<std::optional<storage::Bytes>> got = get(rev);
    if (!got) return std::unexpected(std::move(got.error()));
    if (!*got) return std::optional<storage::Fragments>();
    return std::optional<storage::Fragments>(storage::Fragments(std::move(**got)));
  }
  // Where that revision's copy lives, for messages.
  virtual std::string names(std::uint64_t rev) const = 0;
};

}  // namespace tavrendol::store::revs
