#pragma once
// The digest of one file after another, each hashed only where it differs
// from the one before.
//
// BLAKE3 hashes a file as a tree over chunks of 1 024 bytes: each chunk
// (given its place) hashes alone to a chaining value, and the values merge
// pairwise up to the root. A chunk that holds the same bytes at the same place
// as in the file digested before has the same chaining value, so only the
// chunks that differ are hashed again and the cheap merges redone; the digest
// is the one Digest::of answers for the same bytes.
//
// Which chunks hold the same bytes is told from the fragments: a fragment is
// immutable, so one held by both files at the same place holds the same bytes
// there. The fragments of the last file are kept, so that none is freed and
// another made at its address.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/record/digest.hpp"
#include "store/storage/fragments.hpp"

namespace tavrendol::store::record {

namespace chunked {
// A fragment and where it starts in its file.
struct Placed {
  const storage::Bytes* bytes;
  std::size_t at;
};
}  // namespace chunked

class ChunkedDigest {
 public:
  // Digest::of(data), and `data` becomes the file digested before.
  Digest of(const storage::Fragments& data);
  // How many chunks the last digest hashed anew and took from the file
  // before it.
  std::size_t hashed() const noexcept { return hashed_; }
  std::size_t reused() const noexcept { return reused_; }
  // Forgets the file digested before.
  void clear();

  static constexpr std::size_t CHUNK = 1024;

 private:
  using Cv = std::array<std::uint8_t, 32>;
  storage::Fragments last_;
  // Where each fragment of the last file starts.
  std::vector<chunked::Placed> last_placed_;
  // The tree of the last file, level by level: the chaining value of each
  // chunk, then of each pair of those merged (an odd last one risen as it
  // is), and so on up to the last two below the root.
  std::vector<std::vector<Cv>> levels_;
  std::vector<std::uint8_t> scratch_;
  // Room reused from one digest to the next: the ascending places of the
  // values to compute again on a level and the next one up, the pairs to
  // merge and what they merged to.
  std::vector<std::size_t> dirty_;
  std::vector<std::size_t> dirty_up_;
  std::vector<std::size_t> redo_;
  std::vector<const std::uint8_t*> pairs_;
  std::vector<Cv> made_;
  std::size_t hashed_ = 0;
  std::size_t reused_ = 0;
};

}  // namespace tavrendol::store::record
