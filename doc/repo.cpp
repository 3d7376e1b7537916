#include "doc/repo.hpp"

#include <utility>

namespace tavrendol::doc {

std::expected<Repo, FoldError> Repo::folding(std::span<const Commit> commits) {
  Repo repo;
  repo.commits_.reserve(commits.size());
  for (const Commit& c : commits) {
    if (auto folded = repo.fold_one(c); !folded) return std::unexpected(std::move(folded.error()));
  }
  return repo;
}

std::expected<const Document*, FoldError> Repo::fold_one(Commit commit) {
  auto next = head_.try_apply(commit);
  if (!next) return std::unexpected(std::move(next.error()));
  head_ = *std::move(next);
  commits_.push_back(std::move(commit));
  return &head_;
}

std::expected<const Document*, FoldError> Repo::fold_one(Commit commit, const Document& alike) {
  auto next = head_.try_apply(commit, alike);
  if (!next) return std::unexpected(std::move(next.error()));
  head_ = *std::move(next);
  commits_.push_back(std::move(commit));
  return &head_;
}

std::expected<Rev, FoldError> Repo::submit(Commit commit, Trail& trail) {
  auto folded = fold_one(std::move(commit));
  if (!folded) return std::unexpected(std::move(folded.error()));
  Rev rev = head_.rev();
  trail.record(rev, TrailStep::Edit, rev);
  return rev;
}

std::string Repo::step_label(bool redo, std::string_view label) {
  std::string out = redo ? "Redo " : "Undo ";
  out += label;
  return out;
}

Rev Repo::restore(Trail& trail, Restoration restoration) {
  Rev rev(head_.rev().value + 1);
  // Identifiers minted before the step are never minted again after it, on
  // whichever side of the step they were minted.
  Allocator allocator = head_.allocator();
  allocator.raise_to(restoration.document.allocator());
  // The restored content shares with the head it replaces what the two
  // hold alike, so that what is derived from the head follows the step.
  head_ = Document::restored_over(restoration.document, head_, rev, allocator);
  commits_.push_back(Commit{step_label(restoration.redo, restoration.label), {}});
  trail.record(rev, restoration.redo ? TrailStep::Redo : TrailStep::Undo, restoration.named);
  return rev;
}

std::vector<Rev> Repo::revs_after(Rev from) const {
  std::vector<Rev> out;
  const std::uint64_t head = head_.rev().value;
  if (from.value >= head) return out;
  out.reserve(head - from.value);
  for (std::uint64_t r = from.value + 1; r <= head; ++r) out.emplace_back(r);
  return out;
}

}  // namespace tavrendol::doc
