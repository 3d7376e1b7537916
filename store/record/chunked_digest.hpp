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
// Which chunks hold the same bytes is told from the fragments: a fragment or
// a group of them is immutable, so one held by both files at the same place
// holds the same bytes there, and only the parts the files do not share are
// looked into. The files compared with are kept, so that no fragment is freed
// and another made at its address.
//
// An edit that changes the length of a fragment moves every byte after it,
// and a chunk's value depends on its place: none of the chunks after it can
// be taken from the file before. But such lengths come and go (a slice of the
// file one byte longer, then as long as it was), so the chunk values of a few
// files before the last are kept too, one per length, with their trees: a
// chunk holding what one of them held at its place takes its value from
// there, and so do the values above such chunks.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "store/record/digest.hpp"
#include "store/storage/fragments.hpp"

namespace tavrendol::store::record {

class ChunkedDigest {
 public:
  // Digest::of(data), and `data` becomes the file digested before.
  Digest of(const storage::Fragments& data);
  // How many chunks the last digest hashed anew and took from the files
  // before it.
  std::size_t hashed() const noexcept { return hashed_; }
  std::size_t reused() const noexcept { return reused_; }
  // Forgets the files digested before.
  void clear();

  static constexpr std::size_t CHUNK = 1024;
  // Files before the last one whose chunk values are kept.
  static constexpr std::size_t EARLIER = 3;
  static_assert(EARLIER < 255, "an earlier file is named by a byte");

 private:
  using Cv = std::array<std::uint8_t, 32>;
  using Runs = std::vector<std::pair<std::size_t, std::size_t>>;
  // A file digested before the last one and its tree, as levels_ holds the
  // last file's.
  struct Earlier {
    storage::Fragments file;
    std::vector<std::vector<Cv>> levels;
    // While digesting: the runs of chunks the file being digested holds as
    // this one did, and the first of them not passed yet.
    Runs same;
    std::size_t next = 0;
  };
  // Oldest first.
  std::vector<Earlier> earlier_;
  storage::Fragments last_;
  // The tree of the last file, level by level: the chaining value of each
  // chunk, then of each pair of those merged (an odd last one risen as it
  // is), and so on up to the last two below the root.
  std::vector<std::vector<Cv>> levels_;
  std::vector<std::uint8_t> scratch_;
  // Room reused from one digest to the next: the runs of chunks alike in the
  // last file and this one, the chunks to hash, the ascending places of the
  // values to compute again on a level and the next one up and the earlier
  // files they were taken from, the pairs to merge and what they merged to.
  Runs same_;
  storage::Fragments::Stretches stretches_;
  std::vector<std::size_t> fresh_;
  std::vector<std::size_t> dirty_;
  std::vector<std::size_t> dirty_up_;
  std::vector<std::uint8_t> from_;
  std::vector<std::uint8_t> from_up_;
  std::vector<std::size_t> redo_;
  std::vector<const std::uint8_t*> pairs_;
  std::vector<Cv> made_;
  std::size_t hashed_ = 0;
  std::size_t reused_ = 0;
};

}  // namespace tavrendol::store::record
