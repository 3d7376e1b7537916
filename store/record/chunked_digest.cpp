#include "store/record/chunked_digest.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "store/record/blake3_tree.h"

namespace tavrendol::store::record {

namespace {

using storage::Bytes;
using storage::Fragments;

constexpr std::uint8_t CHUNK_START = 1;
constexpr std::uint8_t CHUNK_END = 2;
constexpr std::uint8_t PARENT = 4;
constexpr std::uint8_t ROOT = 8;
constexpr std::uint32_t IV[8] = {0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au,
                                 0x510E527Fu, 0x9B05688Cu, 0x1F83D9ABu, 0x5BE0CD19u};
constexpr std::size_t BLOCK = 64;
constexpr std::size_t CHUNK = ChunkedDigest::CHUNK;
// Chunks handed to the hasher at once, side by side.
constexpr std::size_t BATCH = 32;

// The runs of chunks [first, last), below `whole`, that lie whole where both
// files hold one fragment or group at one place, ascending. Such a chunk
// holds in the file `now` the bytes it held in `before`.
void same_chunks(const Fragments& now, const Fragments& before, std::size_t whole, Fragments::Stretches& stretches,
                 std::vector<std::pair<std::size_t, std::size_t>>& out) {
  out.clear();
  Fragments::alike(now, before, whole * CHUNK, stretches);
  for (const auto& [from, to] : stretches) {
    const std::size_t first = (from + CHUNK - 1) / CHUNK;
    const std::size_t last = std::min(to / CHUNK, whole);
    if (first < last) out.emplace_back(first, last);
  }
}

void store_cv(const std::uint32_t words[8], std::uint8_t* out) {
  for (std::size_t i = 0; i < 8; ++i) {
    for (std::size_t b = 0; b < 4; ++b) out[4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
  }
}

}  // namespace

Digest ChunkedDigest::of(const Fragments& data) {
  hashed_ = 0;
  reused_ = 0;
  const std::size_t size = data.size();
  // A file of one chunk is the root itself.
  if (size <= CHUNK) {
    clear();
    hashed_ = 1;
    return Digest::of(data);
  }
  const std::size_t count = (size + CHUNK - 1) / CHUNK;
  const std::size_t whole = size / CHUNK;
  const std::size_t count_before = levels_.empty() ? 0 : levels_[0].size();
  const std::size_t whole_before = last_.size() / CHUNK;
  const bool had_last = !levels_.empty();

  // The chunks whose values differ from the last file's, ascending: all but
  // those holding the bytes they held, in full, at their place.
  std::vector<Cv>& chunks = levels_.empty() ? levels_.emplace_back() : levels_[0];
  std::vector<std::size_t>& dirty = dirty_;
  dirty.clear();
  std::size_t clean_from = 0;
  same_chunks(data, last_, std::min(whole, whole_before), stretches_, same_);
  for (const auto& [first, last] : same_) {
    for (std::size_t c = clean_from; c < first; ++c) dirty.push_back(c);
    reused_ += last - first;
    clean_from = last;
  }
  for (std::size_t c = clean_from; c < count; ++c) dirty.push_back(c);

  // Where the file's length changed, the bytes after the change moved: the
  // last file's tree is kept for a later file that lays them where it did,
  // taken before it is overwritten. A file as long as the last one mostly
  // lays its bytes as it did, and the last file's values stay where they are.
  Earlier retired;
  const bool retiring = had_last && size != last_.size();
  if (retiring) {
    retired.file = std::move(last_);
    retired.levels = levels_;
  }
  chunks.resize(count);

  // A chunk that differs from the last file's may hold what an earlier one
  // held at its place: an edit that makes a slice a byte longer and one that
  // makes it as long as it was lay the bytes after it where they were two
  // files before. The earlier files are compared only as far as the last
  // such chunk.
  std::vector<std::size_t>& fresh = fresh_;
  fresh.clear();
  // Parallel to `dirty`: the earlier file a value was taken from (its place
  // in earlier_, plus one), or 0.
  std::vector<std::uint8_t>& from = from_;
  from.assign(dirty.size(), 0);
  const auto whole_dirty = std::lower_bound(dirty.begin(), dirty.end(), whole);
  const std::size_t reach = whole_dirty == dirty.begin() ? 0 : *(whole_dirty - 1) + 1;
  for (Earlier& e : earlier_) {
    same_chunks(data, e.file, std::min(reach, e.file.size() / CHUNK), stretches_, e.same);
    e.next = 0;
  }
  for (std::size_t k = 0; k < dirty.size() && dirty[k] < whole; ++k) {
    const std::size_t c = dirty[k];
    for (std::size_t i = earlier_.size(); i-- > 0 && from[k] == 0;) {
      Earlier& e = earlier_[i];
      while (e.next < e.same.size() && e.same[e.next].second <= c) ++e.next;
      if (e.next < e.same.size() && e.same[e.next].first <= c) {
        chunks[c] = e.levels[0][c];
        from[k] = static_cast<std::uint8_t>(i + 1);
      }
    }
    if (from[k] != 0) {
      ++reused_;
    } else {
      fresh.push_back(c);
    }
  }

  if (scratch_.size() < BATCH * CHUNK) scratch_.resize(BATCH * CHUNK);
  std::array<const std::uint8_t*, BATCH> inputs{};
  for (std::size_t k = 0; k < fresh.size();) {
    // A run of consecutive chunks, their counters one after another.
    const std::size_t c = fresh[k];
    std::size_t n = 0;
    while (k + n < fresh.size() && fresh[k + n] == c + n && n < BATCH) {
      inputs[n] = data.read((c + n) * CHUNK, CHUNK, scratch_.data() + n * CHUNK);
      ++n;
    }
    blake3_hash_many(inputs.data(), n, CHUNK / BLOCK, IV, c, true, 0, CHUNK_START, CHUNK_END, chunks[c].data());
    hashed_ += n;
    k += n;
  }
  if (whole < count) {
    // The last chunk, short: its blocks one by one, the last one short too.
    const std::size_t length = size - whole * CHUNK;
    const std::size_t blocks = (length + BLOCK - 1) / BLOCK;
    std::uint32_t cv[8];
    std::memcpy(cv, IV, sizeof cv);
    std::array<std::uint8_t, BLOCK> block{};
    for (std::size_t b = 0; b < blocks; ++b) {
      const std::size_t n = std::min(BLOCK, length - b * BLOCK);
      block.fill(0);
      std::memcpy(block.data(), data.read(whole * CHUNK + b * BLOCK, n, scratch_.data()), n);
      const auto flags = static_cast<std::uint8_t>((b == 0 ? CHUNK_START : 0) | (b + 1 == blocks ? CHUNK_END : 0));
      blake3_compress_in_place(cv, block.data(), static_cast<std::uint8_t>(n), whole, flags);
    }
    store_cv(cv, chunks[whole].data());
    ++hashed_;
  }
  last_ = data;

  // The values merge pairwise, level by level, left to right; an odd one out
  // rises as it is. A value above is kept where nothing below it changed and
  // it spans the same chunks as before: all of them when the count of chunks
  // is the same, else only where it spans a whole power of two in both. Only
  // the values above a changed one are visited. A value taken from an
  // earlier file is that file's value at the same place and level, so two
  // taken from one file merge to that file's value above them.
  std::vector<std::size_t>& redo = redo_;
  std::vector<std::size_t>& dirty_up = dirty_up_;
  std::vector<std::uint8_t>& from_up = from_up_;
  std::vector<const std::uint8_t*>& pairs = pairs_;
  std::vector<Cv>& made = made_;
  std::size_t level = 0;
  std::size_t span = 1;  // chunks under one value of the level
  while (levels_[level].size() > 2) {
    if (levels_.size() == level + 1) levels_.emplace_back();
    const std::vector<Cv>& below = levels_[level];
    std::vector<Cv>& up = levels_[level + 1];
    const std::size_t n = below.size() / 2;
    const bool odd = below.size() % 2 != 0;
    span *= 2;
    const std::size_t kept_size = up.size();
    up.resize(n + (odd ? 1 : 0));
    // Pairs from `forced` on span other chunks than before, or none.
    const std::size_t forced =
        count == count_before ? std::min(kept_size, n) : std::min({kept_size, n, std::min(count, count_before) / span});
    redo.clear();
    dirty_up.clear();
    for (std::size_t c : dirty) {
      const std::size_t i = c / 2;
      if (i >= forced) break;
      if (redo.empty() || redo.back() != i) redo.push_back(i);
    }
    for (std::size_t i = forced; i < n; ++i) redo.push_back(i);
    dirty_up.assign(redo.begin(), redo.end());
    from_up.assign(redo.size(), 0);
    // The pairs taken from an earlier file; the rest are merged again, side
    // by side, then put in their places.
    pairs.clear();
    std::size_t d = 0;
    for (std::size_t k = 0; k < redo.size(); ++k) {
      const std::size_t i = redo[k];
      while (d < dirty.size() && dirty[d] < 2 * i) ++d;
      const std::uint8_t f = d + 1 < dirty.size() && dirty[d + 1] == 2 * i + 1 && from[d] == from[d + 1] ? from[d] : 0;
      if (f != 0 && level + 1 < earlier_[f - 1].levels.size()) {
        up[i] = earlier_[f - 1].levels[level + 1][i];
        from_up[k] = f;
        continue;
      }
      pairs.push_back(below[2 * i].data());
    }
    if (odd) {
      up.back() = below.back();
      if (!dirty.empty() && dirty.back() == below.size() - 1) {
        // Risen there too only where that level is as long there.
        const std::uint8_t f = from.back();
        dirty_up.push_back(n);
        from_up.push_back(f != 0 && earlier_[f - 1].levels[level].size() == below.size() ? f : 0);
      }
    }
    made.resize(pairs.size());
    if (!pairs.empty()) blake3_hash_many(pairs.data(), pairs.size(), 1, IV, 0, false, PARENT, 0, 0, made[0].data());
    for (std::size_t k = 0, m = 0; k < redo.size(); ++k) {
      if (from_up[k] == 0) up[redo[k]] = made[m++];
    }
    dirty.swap(dirty_up);
    from.swap(from_up);
    ++level;
  }
  levels_.resize(level + 1);
  if (retiring) {
    // One file of each length is kept, the newest: files of one length
    // mostly lay their bytes alike.
    const auto same_size = std::find_if(earlier_.begin(), earlier_.end(),
                                        [&](const Earlier& e) { return e.file.size() == retired.file.size(); });
    if (same_size != earlier_.end()) {
      earlier_.erase(same_size);
    } else if (earlier_.size() == EARLIER) {
      earlier_.erase(earlier_.begin());
    }
    earlier_.push_back(std::move(retired));
  }
  std::uint8_t out[64];
  blake3_compress_xof(IV, levels_[level][0].data(), 64, 0, PARENT | ROOT, out);
  Digest digest;
  std::memcpy(digest.bytes.data(), out, digest.bytes.size());
  return digest;
}

void ChunkedDigest::clear() {
  last_ = Fragments();
  levels_.clear();
  earlier_.clear();
}

}  // namespace tavrendol::store::record
