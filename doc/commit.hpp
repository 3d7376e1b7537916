#pragma once
// Operations gathered into commits: a builder collects them in order, sealing
// makes the commit that folding applies.

#include <optional>
#include <string>
#include <vector>

#include "doc/ops.hpp"

namespace tavrendol::doc {

// A label (the history wording of the change) and its operations in order.
// Only a restored undo or redo step has no operations.
struct Commit {
  std::string label;
  std::vector<OpCodes> ops;

  // The same operations, in the same order, under a new label.
  Commit relabelled(std::string new_label) &&;

  friend bool operator==(const Commit&, const Commit&) = default;
};

struct CommitBuilder {
  std::string label;
  std::vector<OpCodes> ops;

  explicit CommitBuilder(std::string label) : label(std::move(label)) {}

  // Appends at the end. Nothing is validated here; order matters, because
  // folding applies and checks operations in list order.
  void push(OpCodes op) { ops.push_back(std::move(op)); }

  // The commit, or none when nothing was pushed (the label is then dropped).
  std::optional<Commit> seal() &&;
};

}  // namespace tavrendol::doc
