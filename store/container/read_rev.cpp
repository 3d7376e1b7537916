/*
 * Reads one revision back by pairing the container's revs directory with its assets directory and
 * handing both to revs::read_attached, which gives the document with its artwork or the first
 * fault.
 */
#include "store/container/artwork.hpp"
#include "store/container/container.hpp"
#include "store/container/revs.hpp"
#include "store/revs/revision_file.hpp"

namespace tavrendol::store::container {

std::expected<doc::Document, revs::RevFault> Container::read_rev(std::uint64_t rev,
                                                                 const revs::Encodings* encodings) {
  Revs copies(*this);
  Artwork artwork(*this);
  return revs::read_attached(copies, rev, artwork, encodings);
}

}  // namespace tavrendol::store::container
