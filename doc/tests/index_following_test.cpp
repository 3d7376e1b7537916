#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "doc/json/document.hpp"
#include "records_fixture.hpp"

namespace tavrendol::doc::testing {
namespace index_following_cases {

// Random commits over a small grid: creations (some reusing the numbers of
// deleted records, so that records left naming a missing block or route find
// it again), updates that move records between owners, and deletions (a
// pin's wires go with it; a block's contents stay, dangling), now and then
// of a whole scope's blocks, texts and images at once, so that one set loses
// many identifiers in one commit.
class Commits {
 public:
  explicit Commits(std::uint32_t seed) : rng_(seed) {}

  Commit next(const Document& d, const DocIndex& index) {
    std::vector<OpCodes> ops;
    const int n = 1 + static_cast<int>(rng_() % 5);
    for (int i = 0; i < n; ++i) push_one(d, index, ops);
    return commit_of(std::move(ops));
  }

 private:
  template <class K>
  std::uint32_t any(const kind::Map<K>& map) {
    if (map.empty()) return 0;
    auto it = map.begin();
    std::advance(it, rng_() % map.size());
    return it->first.value;
  }
  // A number for a creation: fresh, or now and then one near the counter
  // that may have been deleted before.
  template <class K>
  std::uint32_t fresh(const Document& d) {
    const std::uint32_t top = d.allocator().counter<K>();
    if (top > 0 && rng_() % 3 == 0) {
      const std::uint32_t back = 1 + rng_() % top;
      if (d.records<K>().get(Id<K>{back}) == nullptr) return back;
    }
    return top + 1 + rng_() % 3;
  }
  // An owner: an existing block, the outermost level, or a missing block.
  BlockId owner(const Document& d) {
    switch (rng_() % 6) {
      case 0: return BlockId{};
      case 1: return BlockId{d.allocator().counter<BlockKind>() + 1 + static_cast<std::uint32_t>(rng_() % 2)};
      default: return BlockId{any(d.blocks())};
    }
  }

  void push_one(const Document& d, const DocIndex& index, std::vector<OpCodes>& ops) {
    switch (rng_() % 15) {
      case 0: ops.push_back(created<BlockOp>(fresh<BlockKind>(d), block_in(owner(d).value))); break;
      case 1: ops.push_back(created<PinOp>(fresh<PinKind>(d), pin_on(owner(d).value))); break;
      case 2: {
        const std::uint32_t from = any(d.pins());
        const std::uint32_t to = rng_() % 4 == 0 ? from : any(d.pins());
        ops.push_back(created<RouteOp>(fresh<RouteKind>(d), wire(owner(d).value, from, to)));
        break;
      }
      case 3: {
        RouteLabel label{RouteId{any(d.routes())}, {}};
        ops.push_back(created<RouteLabelOp>(fresh<RouteLabelKind>(d), label));
        break;
      }
      case 4: {
        Text t;
        t.owner = owner(d);
        ops.push_back(created<TextOp>(fresh<TextKind>(d), t));
        break;
      }
      case 5: ops.push_back(created<ImageOp>(fresh<ImageKind>(d), Image{owner(d), {}, {}})); break;
      case 6:
        ops.push_back(updated<BlockOp>(any(d.blocks()), block_update::Parent{owner(d)}));
        break;
      case 7: ops.push_back(updated<PinOp>(any(d.pins()), pin_update::Owner{owner(d)})); break;
      case 8: ops.push_back(updated<RouteOp>(any(d.routes()), route_update::Owner{owner(d)})); break;
      case 9: {
        const std::uint32_t x = any(d.route_labels());
        if (x != 0) ops.push_back(updated<RouteLabelOp>(x, route_label_update::Owner{RouteId{any(d.routes())}}));
        break;
      }
      case 10: {
        // A name change: the index must not move anything.
        ops.push_back(updated<BlockOp>(any(d.blocks()), block_update::Locked{true}));
        break;
      }
      case 11: ops.push_back(deleted<BlockOp>(any(d.blocks()))); break;
      case 12: {
        const PinId p{any(d.pins())};
        if (const auto* routes = index.pin_routes.find(p)) {
          for (RouteId r : *routes) ops.push_back(deleted<RouteOp>(r.value));
        }
        ops.push_back(deleted<PinOp>(p.value));
        break;
      }
      case 13: {
        if (const auto* scope = index.scope(owner(d))) {
          for (BlockId b : scope->blocks) ops.push_back(deleted<BlockOp>(b.value));
          for (TextId t : scope->texts) ops.push_back(deleted<TextOp>(t.value));
          for (ImageId i : scope->images) ops.push_back(deleted<ImageOp>(i.value));
        }
        break;
      }
      default: ops.push_back(deleted<RouteOp>(any(d.routes()))); break;
    }
  }

  std::mt19937 rng_;
};

// Whatever the commit, the index derived from the source's index equals the
// index built afresh, whether it is derived into a new value or in place by
// a view; refused commits leave the source and its index as they were.
TEST(DocIndexFollowing, EqualsAFreshBuildAfterEveryRandomCommit) {
  for (std::size_t grid : {std::size_t{2}, std::size_t{3}}) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE(::testing::Message() << "grid " << grid << " seed " << seed);
      Document d = *Document().try_apply(fixtures::scale_commit(grid));
      DocIndex index = DocIndex::of(d);
      DocIndex viewed = index;
      Commits commits(seed);
      int folded = 0;
      for (int step = 0; step < 150; ++step) {
        const Commit c = commits.next(d, index);
        auto next = d.try_apply(c);
        if (!next) continue;
        ++folded;
        DocIndex derived = DocIndex::following(index, *next);
        ASSERT_EQ(derived, DocIndex::of(*next)) << "step " << step;
        viewed.view(*next);
        ASSERT_EQ(viewed, derived) << "step " << step;
        // The source's index is a value: deriving did not change it.
        ASSERT_EQ(index, DocIndex::of(d)) << "step " << step;
        d = *std::move(next);
        index = std::move(derived);
      }
      EXPECT_GT(folded, 50);
    }
  }
}


// The identifiers of kind K whose records differ between the two maps or
// that only one of them holds, ascending.
template <class K>
std::vector<std::uint32_t> differing(const kind::Map<K>& a, const kind::Map<K>& b) {
  std::vector<std::uint32_t> out;
  for (const auto& [id, record] : a) {
    const auto* other = b.get(id);
    if (other == nullptr || !(**other == *record)) out.push_back(id.value);
  }
  for (const auto& [id, record] : b) {
    if (a.get(id) == nullptr) out.push_back(id.value);
  }
  std::ranges::sort(out);
  return out;
}

// A document read back from its text: equal content, nothing shared.
Document read_back(const Document& d) {
  std::string text;
  EXPECT_TRUE(json::write_document(text, d).has_value());
  auto read = json::read_document(text);
  EXPECT_TRUE(read.has_value());
  return *std::move(read);
}

// Earlier content restored over the current head, between random commits,
// either read back from its text (nothing shared) or as the earlier document
// itself (sharing the nodes the commits since left alone): the head holds
// what was restored, shares every record and map it holds alike with the
// head it replaced, names the records that differ in its lineage, and its
// index follows from the replaced head's.
TEST(DocIndexFollowing, RestoringEarlierContentSharesWithTheHeadItReplaces) {
  for (const bool read_from_text : {true, false}) {
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << (read_from_text ? ", read back" : ", as held"));
      Document d = *Document().try_apply(fixtures::scale_commit(2));
      DocIndex index = DocIndex::of(d);
      std::vector<Document> history{d};
      Commits commits(seed);
      std::mt19937 pick(seed);
      int restored = 0;
      for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE(::testing::Message() << "step " << step);
        if (pick() % 3 != 0) {
          auto next = d.try_apply(commits.next(d, index));
          if (!next) continue;
          index = DocIndex::following(index, *next);
          d = *std::move(next);
          history.push_back(d);
          continue;
        }
        // Now and then the head itself, whose records are all alike.
        const Document& earlier = history[pick() % history.size()];
        const Document read = read_from_text ? read_back(earlier) : earlier;
        const Document next = Document::restored_over(read, d, Rev(d.rev().value + 1), read.allocator());
        ++restored;
        ASSERT_TRUE(next.content() == read.content());
        ASSERT_NE(next.lineage(), nullptr);
        EXPECT_EQ(next.lineage()->from, d.stamp());
        kind::for_each_kind([&]<class K>() {
          SCOPED_TRACE(::testing::Message() << "kind " << K::index);
          const auto& held = d.records<K>();
          const auto& now = next.records<K>();
          const std::vector<std::uint32_t> differ = differing<K>(held, read.records<K>());
          EXPECT_EQ(next.lineage()->touched[K::index], differ);
          if (differ.empty()) {
            EXPECT_TRUE(now.shares_root_with(held));
          }
          if (differ.size() > held.size() / 4) return;
          for (const auto& [id, record] : now) {
            const auto* before = held.get(id);
            if (before != nullptr && **before == *record) {
              EXPECT_EQ(before->get(), record.get()) << id.value;
            }
          }
        });
        DocIndex derived = DocIndex::following(index, next);
        ASSERT_EQ(derived, DocIndex::of(next));
        d = next;
        index = std::move(derived);
        history.push_back(d);
      }
      EXPECT_GT(restored, 20);
    }
  }
}

}  // namespace
}  // namespace tavrendol::doc::testing
