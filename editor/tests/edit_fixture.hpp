#pragma once
// Documents for the edit tests, built the way the editor sees them: by
// folding commits onto the empty document, then indexing the result.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/index.hpp"
#include "doc/tests/records_fixture.hpp"
#include "editor/tests/records.hpp"

namespace tavrendol::editor::edit_testing {

// The doc tests' record and operation builders, and the names they bring.
using namespace doc::testing;
using doc::CommitBuilder;
using doc::DocIndex;
using doc::LabelSide;
using doc::PinDir;
using doc::PinSide;
using doc::Role;
using testing::screen_rect;

inline Block block_at(std::uint32_t parent, std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) {
  return with<Block>([&](Block& b) {
    b.parent = BlockId{parent};
    b.rect = GridRect{{x, y}, {w, h}};
  });
}
inline Block titled(std::uint32_t parent, std::string title) {
  return with<Block>([&](Block& b) {
    b.parent = BlockId{parent};
    b.rect = GridRect{{0, 0}, {4, 4}};
    b.title.name = std::move(title);
  });
}
inline Pin pin_named(std::uint32_t owner, std::string name, PinSlot slot = {}, GridRect rect = {}) {
  return with<Pin>([&](Pin& p) {
    p.owner = BlockId{owner};
    p.name = std::move(name);
    p.slot = slot;
    p.rect = rect;
  });
}

// The document that folding `ops` onto the empty document gives, with its
// index. Fails the test when the fold refuses.
struct Viewed {
  Document document;
  DocIndex index;

  explicit Viewed(Document shown) : document(std::move(shown)), index(DocIndex::of(document)) {}
  DocIndex::View view() const { return DocIndex::View{document, index}; }
};

inline Document folded(std::vector<OpCodes> ops) {
  auto document = Document().try_apply(doc::Commit{"fixture", std::move(ops)});
  if (!document) {
    ADD_FAILURE() << "the fixture does not fold: " << document.error().message();
    return Document();
  }
  return std::move(*document);
}
inline Viewed viewed(std::vector<OpCodes> ops) { return Viewed(folded(std::move(ops))); }

// One line per pushed operation ("pin p3 delete"), for order tests.
inline std::vector<std::string> narrated(const CommitBuilder& builder) {
  std::vector<std::string> out;
  for (const OpCodes& op : builder.ops) out.push_back(narrate(op));
  return out;
}

// Folds what the builder holds onto the document, as the gesture would.
inline Document refolded(const Document& document, const CommitBuilder& builder) {
  auto next = document.try_apply(doc::Commit{"edit", builder.ops});
  if (!next) {
    ADD_FAILURE() << "the edit does not fold: " << next.error().message();
    return document;
  }
  return std::move(*next);
}

}  // namespace tavrendol::editor::edit_testing
