#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "store/record/chunked_digest.hpp"
#include "store/record/digest.hpp"
#include "store/storage/fragments.hpp"

namespace tavrendol::store::record {
namespace {

using storage::Bytes;
using storage::Fragment;
using storage::Fragments;

constexpr std::size_t CHUNK = ChunkedDigest::CHUNK;

Fragment random_fragment(std::mt19937& rng, std::size_t size) {
  Bytes bytes(size);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(rng());
  return std::make_shared<const Bytes>(std::move(bytes));
}

Fragments joined(const std::vector<Fragment>& parts) {
  Fragments out;
  for (const Fragment& p : parts) out.add(p);
  return out;
}

// Whole chunks of random bytes, a fragment each, and files of the first few
// of them.
std::vector<Fragment> random_chunks(std::mt19937& rng, std::size_t count) {
  std::vector<Fragment> parts;
  for (std::size_t i = 0; i < count; ++i) parts.push_back(random_fragment(rng, CHUNK));
  return parts;
}
Fragments first_of(const std::vector<Fragment>& parts, std::size_t count) {
  return joined({parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(count)});
}

// Files laid out as revision files lay their slices: the fragments gathered
// eight to a group and the groups eight to a group above, every group kept
// and named again by each later file that holds the same parts in it.
class Grouped {
 public:
  Fragments operator()(const std::vector<Fragment>& fragments) {
    std::vector<Fragments::Group> low;
    for (std::size_t i = 0; i < fragments.size(); i += 8) {
      low.push_back(group_of(std::span<const Fragment>(fragments).subspan(i, std::min<std::size_t>(8, fragments.size() - i))));
    }
    Fragments out;
    for (std::size_t i = 0; i < low.size(); i += 8)
      out.add(group_of(std::span<const Fragments::Group>(low).subspan(i, std::min<std::size_t>(8, low.size() - i))));
    return out;
  }

 private:
  template <class Part>
  Fragments::Group group_of(std::span<const Part> parts) {
    std::vector<const void*> key;
    for (const Part& p : parts) key.push_back(p.get());
    Fragments::Group& kept = kept_[key];
    if (!kept) {
      Fragments group;
      for (const Part& p : parts) group.add(p);
      kept = std::make_shared<const Fragments>(std::move(group));
    }
    return kept;
  }
  std::map<std::vector<const void*>, Fragments::Group> kept_;
};

// Files that follow one another as revision files do: most fragments carried
// over, a few replaced (at their length or another), added or dropped,
// anywhere from the first to the last, at every size from nothing to many
// chunks. Each digest is the one of the bytes hashed whole, whatever the
// digester kept of the files before.
TEST(ChunkedDigest, EachFileHashesAsItsWholeBytesAfterAnyRunOfEdits) {
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    // Sizes that fall on, next to and between chunk and block edges.
    const auto some_size = [&] {
      switch (rng() % 4) {
        case 0: return CHUNK * (1 + rng() % 3);
        case 1: return std::size_t{64} * (rng() % 20) + rng() % 2;
        case 2: return std::size_t{1} + rng() % 20;
        default: return std::size_t{1} + rng() % 3000;
      }
    };
    std::vector<Fragment> parts;
    for (int i = 0; i < 12; ++i) parts.push_back(random_fragment(rng, some_size()));
    ChunkedDigest digests;
    for (int step = 0; step < 150; ++step) {
      SCOPED_TRACE(::testing::Message() << "step " << step);
      const std::size_t at = parts.empty() ? 0 : rng() % parts.size();
      switch (parts.empty() ? 2 : rng() % 6) {
        case 0:
        case 1: parts[at] = random_fragment(rng, parts[at]->size()); break;
        case 2: parts.insert(parts.begin() + static_cast<std::ptrdiff_t>(at), random_fragment(rng, some_size())); break;
        case 3: parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(at)); break;
        case 4: parts[at] = random_fragment(rng, some_size()); break;
        default: parts.back() = random_fragment(rng, parts.back()->size()); break;
      }
      if (parts.size() > 40) parts.resize(20);
      const Fragments file = joined(parts);
      ASSERT_EQ(digests.of(file), Digest::of(file)) << file.size() << " bytes";
      // A file met again right away is hashed from what was kept.
      if (file.size() > CHUNK) {
        ASSERT_EQ(digests.of(file), Digest::of(file));
        EXPECT_EQ(digests.hashed(), file.size() % CHUNK == 0 ? 0u : 1u);
      }
    }
  }
}

// Long files of many small fragments, as revision files of large documents
// are: most edits replace a fragment or two at the same length, so the
// digest visits only the values above the chunks they reach; now and then
// an edit shifts everything after it, or the file ends a chunk sooner or
// later. Each digest is the one of the bytes hashed whole, and an edit that
// keeps every length hashes exactly the whole chunks it reaches and the
// short last one.
// The same holds of files whose fragments are gathered into shared groups.
TEST(ChunkedDigest, LongFilesOfManyFragmentsFollowTheirEdits) {
  for (std::uint32_t run = 0; run < 6; ++run) {
    const std::uint32_t seed = 1 + run / 2;
    const bool in_groups = run % 2 == 1;
    SCOPED_TRACE(::testing::Message() << "seed " << seed << (in_groups ? ", in groups" : ""));
    std::mt19937 rng(seed);
    Grouped grouped;
    auto joined = [&](const std::vector<Fragment>& parts) {
      return in_groups ? grouped(parts) : record::joined(parts);
    };
    std::vector<Fragment> parts;
    const std::size_t start = 150 + rng() % 300;
    for (std::size_t i = 0; i < start; ++i) parts.push_back(random_fragment(rng, 1 + rng() % 2500));
    ChunkedDigest digests;
    for (int step = 0; step < 60; ++step) {
      SCOPED_TRACE(::testing::Message() << "step " << step);
      const Fragments before = joined(parts);
      std::vector<std::pair<std::size_t, std::size_t>> touched;  // byte ranges replaced in place
      const int kind = static_cast<int>(rng() % 8);
      if (kind < 5) {
        for (int k = 0; k < 1 + kind % 3; ++k) {
          const std::size_t at = rng() % parts.size();
          std::size_t from = 0;
          for (std::size_t i = 0; i < at; ++i) from += parts[i]->size();
          parts[at] = random_fragment(rng, parts[at]->size());
          touched.emplace_back(from, from + parts[at]->size());
        }
      } else if (kind == 5) {
        parts[rng() % parts.size()] = random_fragment(rng, 1 + rng() % 2500);
      } else if (kind == 6) {
        parts.push_back(random_fragment(rng, 1 + rng() % 4000));
      } else if (parts.size() > 2) {
        parts.pop_back();
      }
      const Fragments file = joined(parts);
      ASSERT_EQ(digests.of(file), Digest::of(file)) << file.size() << " bytes";
      if (!touched.empty() && step > 0) {
        ASSERT_EQ(file.size(), before.size());
        const std::size_t whole = file.size() / CHUNK;
        std::vector<bool> reached(whole, false);
        for (const auto& [from, to] : touched) {
          for (std::size_t c = from / CHUNK; c < whole && c * CHUNK < to; ++c) reached[c] = true;
        }
        const auto count = static_cast<std::size_t>(std::count(reached.begin(), reached.end(), true));
        EXPECT_EQ(digests.hashed(), count + (file.size() % CHUNK == 0 ? 0u : 1u));
      }
    }
  }
}

// A file whose edit keeps every fragment's length hashes again only the
// chunks the edit reaches (and a short last one); one whose edit shifts what
// follows it takes nothing after the edit from the file before.
TEST(ChunkedDigest, HashesAgainOnlyTheChunksAnEditReaches) {
  std::mt19937 rng(7);
  std::vector<Fragment> parts;
  for (int i = 0; i < 40; ++i) parts.push_back(random_fragment(rng, 700));  // 28 000 bytes: 27 whole chunks
  struct Case {
    const char* name;
    std::size_t fragment;
    std::size_t size;  // of the replacement
    std::size_t reused;
  };
  const Case cases[] = {
      {"first fragment, same length", 0, 700, 27 - 1},
      {"middle fragment spanning a chunk edge, same length", 19, 700, 27 - 2},
      {"middle fragment, one byte longer", 19, 701, 12},
      {"first fragment, one byte shorter", 0, 699, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChunkedDigest digests;
    const Fragments before = joined(parts);
    ASSERT_EQ(digests.of(before), Digest::of(before));
    std::vector<Fragment> edited = parts;
    edited[c.fragment] = random_fragment(rng, c.size);
    const Fragments after = joined(edited);
    ASSERT_EQ(digests.of(after), Digest::of(after));
    EXPECT_EQ(digests.reused(), c.reused);
  }
}

// A file cut short or carried on by whole chunks keeps the chunks both hold
// and every merge that spans a whole power of two of them in both, and only
// those: a chunk that closed the file before is merged anew with its
// neighbour.
TEST(ChunkedDigest, FilesThatShrinkOrGrowByWholeChunks) {
  std::mt19937 rng(11);
  const std::vector<Fragment> parts = random_chunks(rng, 17);
  const std::pair<std::size_t, std::size_t> counts[] = {{12, 11}, {11, 12}, {16, 9},  {9, 16},  {8, 7},
                                                        {7, 8},   {3, 2},   {2, 3},   {12, 10}, {10, 17}};
  for (const auto& [before, after] : counts) {
    SCOPED_TRACE(::testing::Message() << before << " chunks, then " << after);
    ChunkedDigest digests;
    const Fragments a = first_of(parts, before);
    const Fragments b = first_of(parts, after);
    ASSERT_EQ(digests.of(a), Digest::of(a));
    ASSERT_EQ(digests.of(b), Digest::of(b));
    EXPECT_EQ(digests.reused(), std::min(before, after));
    ASSERT_EQ(digests.of(a), Digest::of(a));
  }
}


// An edit that makes the first fragment a byte longer moves every chunk after
// it; one that brings back a length an earlier file had lays those chunks
// where that file held them, and they are taken from there, however many
// files of another length came between. A length no file kept had moves
// them to places never hashed.
TEST(ChunkedDigest, ChunksMovedBackWhereAnEarlierFileHeldThemAreNotHashedAgain) {
  std::mt19937 rng(5);
  std::vector<Fragment> rest;
  for (int i = 0; i < 40; ++i) rest.push_back(random_fragment(rng, 700));  // 28 000 bytes after the first
  struct Case {
    const char* name;
    std::vector<std::size_t> firsts;  // the first fragment's length, file after file
    std::size_t hashed;               // by the last file
  };
  const std::size_t whole = (700 + 28000) / CHUNK;  // 28, and a short last one
  const Case cases[] = {
      {"as long as the same", {700, 700}, 2},
      {"a byte longer", {700, 701}, whole + 1},
      {"a byte longer, then as before", {700, 701, 700}, 2},
      {"as before after many files of another length", {700, 701, 701, 701, 701, 701, 700}, 2},
      {"three lengths in turn", {700, 701, 699, 700, 701, 699}, 2},
      {"a length no file had", {700, 701, 699, 702}, whole + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChunkedDigest digests;
    for (const std::size_t first : c.firsts) {
      std::vector<Fragment> parts{random_fragment(rng, first)};
      parts.insert(parts.end(), rest.begin(), rest.end());
      const Fragments file = joined(parts);
      ASSERT_EQ(digests.of(file), Digest::of(file));
    }
    EXPECT_EQ(digests.hashed(), c.hashed);
  }
}

// Files whose fragments come and go among a few of each length, so that
// chunks are taken from files several edits back as often as from the last
// one: each digest is the one of the bytes hashed whole.
TEST(ChunkedDigest, FilesThatReturnToEarlierLayoutsHashAsTheirWholeBytes) {
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    // A few fragments for each place, of lengths that differ by a byte or a
    // chunk or more.
    std::vector<std::vector<Fragment>> choices(30);
    for (auto& place : choices) {
      const std::size_t base = 1 + rng() % 3000;
      for (std::size_t k = 0; k < 3; ++k) place.push_back(random_fragment(rng, base + (k == 2 ? CHUNK : k)));
    }
    std::vector<std::size_t> picked(choices.size(), 0);
    ChunkedDigest digests;
    for (int step = 0; step < 200; ++step) {
      SCOPED_TRACE(::testing::Message() << "step " << step);
      for (int k = 0; k < 1 + static_cast<int>(rng() % 2); ++k) picked[rng() % picked.size()] = rng() % 3;
      std::vector<Fragment> parts;
      for (std::size_t i = 0; i < choices.size(); ++i) parts.push_back(choices[i][picked[i]]);
      const Fragments file = joined(parts);
      ASSERT_EQ(digests.of(file), Digest::of(file)) << file.size() << " bytes";
    }
  }
}

// A file of the chunks an earlier file held, cut short or carried on, after
// a file of other bytes between: the chunks both hold are taken from the
// earlier file, and the values above them where the two trees agree, not
// where a value that rises alone in one is merged with a neighbour in the
// other.
TEST(ChunkedDigest, ChunksTakenFromAnEarlierFileOfAnotherLength) {
  std::mt19937 rng(13);
  const std::vector<Fragment> parts = random_chunks(rng, 17);
  const Fragments between = joined({random_fragment(rng, 3 * CHUNK + 5)});
  const std::pair<std::size_t, std::size_t> counts[] = {{8, 7}, {8, 5}, {16, 9}, {12, 11}, {6, 5},
                                                        {7, 8}, {9, 16}, {3, 2}, {2, 3},   {13, 7}};
  for (const auto& [earlier, now] : counts) {
    SCOPED_TRACE(::testing::Message() << earlier << " chunks, another file, then " << now);
    ChunkedDigest digests;
    const Fragments a = first_of(parts, earlier);
    const Fragments b = first_of(parts, now);
    ASSERT_EQ(digests.of(a), Digest::of(a));
    ASSERT_EQ(digests.of(between), Digest::of(between));
    ASSERT_EQ(digests.of(b), Digest::of(b));
    EXPECT_EQ(digests.hashed(), now > earlier ? now - earlier : 0);
  }
}

}  // namespace
}  // namespace tavrendol::store::record
