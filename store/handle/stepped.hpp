#pragma once
// The restore half of an undo or redo over a container: the content of the
// revision that the step brings back is read from its revision file, not
// kept in memory, and becomes the head as a new revision.

#include <expected>
#include <string>

#include "doc/repo.hpp"
#include "doc/rev.hpp"
#include "doc/trail.hpp"
#include "store/container/container.hpp"
#include "store/refusal.hpp"

namespace tavrendol::store::handle {

// Reads `previous` back with its artwork and restores it through the
// repository as the step that names `named`, labelled "Undo {label}" or
// "Redo {label}". An unreadable revision is Unreachable (at `previous`) and
// changes nothing. A revision file holding a text kept in `encodings` is
// not decoded.
std::expected<doc::Rev, Refusal> stepped(container::Container& container, doc::Repo& repo,
                                              doc::Trail& trail, doc::Rev previous, std::string label,
                                              doc::Rev named, bool forward,
                                              const revs::Encodings* encodings = nullptr);

}  // namespace tavrendol::store::handle
