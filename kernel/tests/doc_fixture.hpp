#pragma once
// Documents for the kernel's tests: titled blocks, a history in memory or in
// a container on in-memory storage, and a clock that starts at a known wall
// time.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "doc/repo.hpp"
#include "geom/grid_rect.hpp"
#include "store/handle/seed_failure.hpp"
#include "doc/tests/records_fixture.hpp"
#include "store/facade/doc.hpp"
#include "store/handle/store.hpp"
#include "store/memory/memory.hpp"
#include "store/storage/ready_now.hpp"

namespace tavrendol::kernel::testing {

using doc::Commit;
using doc::testing::created;
using BlockOp = doc::BlockOp;
using PinOp = doc::PinOp;
using AreaOp = doc::AreaOp;
using TextOp = doc::TextOp;

inline const store::record::Identity& ann() {
  static const store::record::Identity who{"ann", std::nullopt};
  return who;
}

inline store::handle::WriteContext plain_context() {
  return store::handle::WriteContext{.author = ann(), .scope = {}, .scope_names = {}, .camera = {0.0f, 0.0f, 1.0f}};
}

inline doc::Block titled(std::uint32_t parent, std::string title, std::string type = {},
                                      std::uint8_t role = 0) {
  doc::Block b;
  b.parent = doc::BlockId{parent};
  b.title.name = std::move(title);
  b.type_label.name = std::move(type);
  b.role = static_cast<doc::Role>(role);
  b.rect = geom::GridRect::from_two_pos(0, 0, 4, 4);
  return b;
}

inline Commit commit(std::string label, std::vector<doc::OpCodes> ops) {
  return Commit{std::move(label), std::move(ops)};
}

// 2026-12-11 00:00 UTC, and one millisecond more for every later row.
inline constexpr std::uint64_t WALL_START = 1'796'947'200'000;

// A history in memory whose revisions are the commits, with nothing to undo.
inline store::facade::Doc shelved(std::vector<Commit> commits) {
  auto repo = doc::Repo::folding(commits);
  EXPECT_TRUE(repo.has_value());
  return store::facade::Doc::shelved(std::move(*repo));
}

// A container named by the storage, seeded with the commits.
inline store::facade::Doc attached(const store::memory::Memory& memory, std::vector<Commit> commits) {
  auto store = store::handle::Store::seeded(store::storage::Any(memory),
                                            store::handle::Clock::synthetic(WALL_START, {0, 1'000'000}),
                                            std::move(commits), ann());
  if (!store) ADD_FAILURE() << store::handle::debug_string(store.error());
  return store::facade::Doc::attached(std::move(*store));
}

// A container that took the seeds and then failed to record an edit, so its
// store no longer holds write access.
inline store::facade::Doc parted(store::memory::Memory& memory, std::vector<Commit> commits) {
  store::facade::Doc d = attached(memory, std::move(commits));
  memory.refuse(store::storage::Entry("manifest.jsonl"));
  EXPECT_FALSE(d.submit(commit("Lost", {created<BlockOp>(900, titled(0, "lost"))}), plain_context()).has_value());
  memory.refuse(std::nullopt);
  return d;
}

}  // namespace tavrendol::kernel::testing
