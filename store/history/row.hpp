#pragma once
// One row of the history panel: a revision with its label, tags and size,
// and, when it comes from a manifest row, who wrote it, where and when.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/manifest/row.hpp"

namespace tavrendol::store::history {

// What only a manifest row knows.
struct Written {
  manifest::RowKind kind;  // Edit, Undo or Redo
  std::string author;      // the author identity's name
  std::vector<std::string> scope_names;
  std::uint64_t wall_time = 0;  // milliseconds since the Unix epoch

  friend bool operator==(const Written&, const Written&) = default;
};

struct Row {
  // Absent for a shelf's commits, which record no author or time.
  std::optional<Written> written;
  std::string label;
  // The revision's tags when the rows were made, sorted.
  std::vector<std::string> tags;
  std::uint64_t rev = 0;
  // The entities a manifest row lists (at most 64), or the operations of a
  // shelf's commit.
  std::size_t size = 0;

  // The row's age at `now` (ms since the epoch) in one English unit:
  // "now", "1 second ago", "3 weeks ago". Empty when the row has no wall time
  // or `now` is before it.
  std::string since(std::uint64_t now) const;

  friend bool operator==(const Row&, const Row&) = default;
};

}  // namespace tavrendol::store::history
