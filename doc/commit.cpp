/*
 * Moves the operations under a new label, and seals a builder into a commit unless nothing was
 * pushed.
 */
#include "doc/commit.hpp"

namespace tavrendol::doc {

Commit Commit::relabelled(std::string new_label) && { return Commit{std::move(new_label), std::move(ops)}; }

std::optional<Commit> CommitBuilder::seal() && {
  if (ops.empty()) return std::nullopt;
  return Commit{std::move(label), std::move(ops)};
}

}  // namespace tavrendol::doc
