#pragma once
// Every revision a container records is stored whole: the document text of
// that revision without its artwork, compressed into one gzip member. The
// artwork goes to an asset sink once per payload, and comes back from an
// asset source checked against its digest. The digest of a revision file's
// bytes is the revision's stamp.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <vector>

#include "doc/document.hpp"
#include "store/assets/source.hpp"
#include "store/record/chunked_digest.hpp"
#include "store/record/digest.hpp"
#include "store/revs/backing.hpp"
#include "store/revs/slices.hpp"
#include "store/revs/references.hpp"
#include "store/revs/rev_fault.hpp"

namespace tavrendol::store::revs {

// The compressed texts of the last few documents written. The text is a
// function of the document's content alone, so a later revision whose
// content equals one of them (an undo or redo restores earlier content) is
// stored as the same bytes without encoding it again. Comparing contents
// that share their record maps costs next to nothing. The same texts tell
// the document of a copy read back that holds exactly their bytes, without
// decompressing it. The slices of the last text compressed are kept too, so
// that the next one compresses only what changed.
class Encodings {
 public:
  struct Encoded {
    // The gzip member in fragments, shared with the texts written before it
    // where the documents agree.
    storage::Fragments bytes;
    record::Digest digest;
    // The length of the text before compression.
    std::size_t text_size = 0;
    // Whether the text reads back as the document it was written from.
    bool reads_back = false;
  };
  // The text of a document with equal content, or null.
  const Encoded* find(const doc::Document& document) const;
  // Remembers the text of the document's content as the newest one.
  void keep(const doc::Document& document, Encoded encoded);
  // The document whose kept text is exactly these bytes and reads back as
  // it, or null.
  const doc::Document* written_as(const storage::Fragments& bytes) const;
  // The artwork digests that document names, as Document::referenced_assets
  // answers; empty for a document not kept here.
  std::span<const doc::AssetHash> references_of(const doc::Document* written) const;

  Slices& slices() noexcept { return slices_; }
  // Digests the texts compressed, each hashed again only where it differs
  // from the one before.
  record::ChunkedDigest& digests() noexcept { return digests_; }

 private:
  static constexpr std::size_t KEPT = 3;
  struct Entry {
    doc::Document document;
    Encoded encoded;
    std::vector<doc::AssetHash> references;
  };
  // Oldest first.
  std::vector<Entry> entries_;
  // Follows the documents kept, one after another.
  References references_;
  Slices slices_;
  record::ChunkedDigest digests_;
};

// Puts every asset of the document into the sink (in digest order), then
// stores the compressed text of the document without its assets as the
// revision's copy. The digest of the stored bytes, or the first error; assets
// already put stay. With `encodings`, a text kept there for equal content is
// stored as it is, and the text written is kept.
storage::IoResult<record::Digest> write(Backing& backing, std::uint64_t rev, const doc::Document& document,
                                        assets::AssetSink& sink, Encodings* encodings = nullptr);

// The document of the revision as its copy holds it, without artwork and
// with the revision number set; revision 0 is the default document and needs
// no copy. No digest is compared. A copy holding exactly the bytes of a text
// kept in `encodings` is the document that text was written from, taken
// without decoding it.
std::expected<doc::Document, RevFault> read(Backing& backing, std::uint64_t rev,
                                            const Encodings* encodings = nullptr);

// The digest of the revision's stored copy; of no bytes for revision 0.
std::expected<record::Digest, RevFault> stamp(Backing& backing, std::uint64_t rev);

// The document with the artwork its records place, each payload fetched from
// the source and checked against its digest; the first fault otherwise.
std::expected<doc::Document, RevFault> attached(doc::Document document,
                                                          assets::AssetSource& source);

// read, then attached. A copy holding exactly a text kept in `encodings`
// takes the digests its records name from there.
std::expected<doc::Document, RevFault> read_attached(Backing& backing, std::uint64_t rev,
                                                     assets::AssetSource& source,
                                                     const Encodings* encodings = nullptr);

}  // namespace tavrendol::store::revs
