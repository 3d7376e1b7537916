/*
 * Reads the earlier revision from the container and hands it to the repository as a Restoration,
 * so both undo and redo end as a new head revision.
 */
#include "store/handle/stepped.hpp"

namespace tavrendol::store::handle {

std::expected<doc::Rev, Refusal> stepped(container::Container& container, doc::Repo& repo,
                                              doc::Trail& trail, doc::Rev previous, std::string label,
                                              doc::Rev named, bool forward,
                                              const revs::Encodings* encodings) {
  auto document = container.read_rev(previous.value, encodings);
  // A read failure returns before the repository or the trail is touched.
  if (!document)
    return std::unexpected(Refusal{refusal::Unreachable{previous, revs::message(document.error())}});
  return repo.restore(trail, doc::Restoration{std::move(*document), std::move(label), named, forward});
}

}  // namespace tavrendol::store::handle
