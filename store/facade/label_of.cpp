/*
 * Finds a revision's label by indexing the repository's commits, so rev r reads commits[r - 1].
 */
#include "store/facade/label_of.hpp"

namespace tavrendol::store::facade {

std::optional<std::string> label_of(const doc::Repo& repo, doc::Rev rev) {
  const auto& commits = repo.commits();
  if (rev.value == 0 || rev.value > commits.size()) return std::nullopt;
  return commits[rev.value - 1].label;
}

}  // namespace tavrendol::store::facade
