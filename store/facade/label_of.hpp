#pragma once
// The history label of a revision of a repository.

#include <optional>
#include <string>

#include "doc/repo.hpp"
#include "doc/rev.hpp"

namespace tavrendol::store::facade {

// A copy of the label of the commit that produced `rev`; none for rev 0 and
// past the repository's commits.
std::optional<std::string> label_of(const doc::Repo& repo, doc::Rev rev);

}  // namespace tavrendol::store::facade
