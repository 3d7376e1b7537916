#include "store/handle/stepped.hpp"

namespace tavrendol::store::handle {

std::expected<doc::rev::Rev, Refusal> stepped(container::Container& container, doc::repo::Repo& repo,
                                              doc::trail::Trail& trail, doc::rev::Rev previous, std::string label,
                                              doc::rev::Rev named, bool forward) {
  auto document = container.read_rev(previous.value);
  if (!document)
    return std::unexpected(Refusal{refusal::Unreachable{previous, revs::message(document.error())}});
  return repo.restore(trail, doc::repo::Restoration{std::move(*document), std::move(label), named, forward});
}

}  // namespace tavrendol::store::handle
