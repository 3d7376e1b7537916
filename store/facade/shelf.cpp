/*
 * Keeps a history in memory. keep writes a revision's copy and its artwork through the
 * revision-file writer into revs and assets, remembers its text in encodings, and records what the
 * revision worked on. at reads the copy back and attaches its artwork again. worked_at looks up
 * the record that keep stored.
 */
#include "store/facade/shelf.hpp"

#include "base/log.hpp"
#include "store/revs/revision_file.hpp"

namespace tavrendol::store::facade {

using doc::Document;
using doc::Rev;

std::expected<Document, Refusal> Shelf::at(Rev rev) {
  auto read = revs::read(revs, rev.value, &encodings);
  if (!read) return std::unexpected(Refusal{refusal::Unreachable{rev, revs::message(read.error())}});
  auto document = revs::attached(std::move(*read), assets);
  if (!document) return std::unexpected(Refusal{refusal::Unreachable{rev, revs::message(document.error())}});
  return std::move(*document);
}

void Shelf::keep(Rev rev, const Document& document, worked::Worked done) {
  if (auto written = revs::write(revs, rev.value, document, assets, &encodings); !written)
    base::error(TARGET, "rev {} was not kept: {}", rev.value, written.error().message());
  // The worked record is stored even when the copy failed, and it replaces any earlier record for
  // the same rev.
  worked.insert_or_assign(rev, std::move(done));
}

std::optional<worked::Worked> Shelf::worked_at(Rev rev) const {
  auto it = worked.find(rev);
  if (it == worked.end()) return std::nullopt;
  return it->second;
}

}  // namespace tavrendol::store::facade
