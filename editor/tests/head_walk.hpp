#pragma once
// A line of heads as a session's presentation meets them, for the tests that
// follow kept caches (the routing scene, the alignment features) from one
// document to the next: each head's index follows the last one's, and now
// and then an undo lands as an earlier head read back.

#include <random>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "doc/index.hpp"
#include "doc/rev.hpp"

namespace tavrendol::editor::testing {

struct HeadWalk {
  doc::Document head;
  doc::DocIndex index;
  // Every head so far, the first included.
  std::vector<doc::Document> earlier;

  explicit HeadWalk(doc::Document first) : head(std::move(first)), index(doc::DocIndex::of(head)), earlier{head} {}

  // An earlier head read back as an undo lands it, at the next revision:
  // restored over the head, or with `alone_too` as often restored alone
  // (sharing its records, with no lineage).
  doc::Document undo(std::mt19937& rng, bool alone_too) const {
    const doc::Document& back = earlier[rng() % earlier.size()];
    const doc::Rev rev(head.rev().value + 1);
    if (alone_too && rng() % 2 == 0) return doc::Document::restored(back, rev, back.allocator());
    return doc::Document::restored_over(back, head, rev, back.allocator());
  }

  // Makes `next` the head.
  void land(doc::Document next) {
    index = doc::DocIndex::following(index, next);
    head = std::move(next);
    earlier.push_back(head);
  }
};

}  // namespace tavrendol::editor::testing
