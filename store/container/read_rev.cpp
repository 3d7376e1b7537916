#include "store/container/artwork.hpp"
#include "store/container/container.hpp"
#include "store/container/revs.hpp"
#include "store/revs/revision_file.hpp"

namespace tavrendol::store::container {

std::expected<doc::Document, revs::RevFault> Container::read_rev(std::uint64_t rev,
                                                                 const revs::Encodings* encodings) {
  Revs copies(*this);
  auto document = revs::read(copies, rev, encodings);
  if (!document) return std::unexpected(std::move(document.error()));
  Artwork artwork(*this);
  return revs::attached(std::move(*document), artwork);
}

}  // namespace tavrendol::store::container
