#include "store/revs/revision_file.hpp"

#include <algorithm>
#include <optional>
#include <span>

#include "base/log.hpp"
#include "doc/json/document.hpp"
#include "doc/kind.hpp"
#include "store/assets/hydrate.hpp"
#include "store/revs/gzip.hpp"

namespace tavrendol::store::revs {

using doc::Document;
using storage::Bytes;
using storage::ErrorKind;
using storage::IoError;
using storage::IoResult;

namespace {

constexpr std::string_view TARGET = "tavrendol_store::revs";

// The compressed document text of the document without its assets; one
// kept for equal content is taken as it is. The slices of the text last
// compressed through `encodings` are compressed again only where the
// document differs.
IoResult<Encodings::Encoded> encode(const Document& document, Encodings* encodings) {
  base::Span encode(base::Level::Info, TARGET, "encode");
  if (const Encodings::Encoded* known = encodings != nullptr ? encodings->find(document) : nullptr) {
    { base::Span serialize(base::Level::Info, TARGET, "serialize"); }
    base::Span gzip(base::Level::Info, TARGET, "gzip", "json={}", known->text_size);
    return *known;
  }
  // A document without payloads is already what the file holds.
  std::optional<Document> stripped;
  if (!document.assets().empty()) stripped = document.without_assets();
  const Document& bare = stripped ? *stripped : document;

  std::optional<Slices> own;
  Slices& slices = encodings != nullptr ? encodings->slices() : own.emplace();
  std::size_t text_size = 0;
  {
    base::Span serialize(base::Level::Info, TARGET, "serialize");
    // Only kept texts are ever taken for a copy read back.
    text_size = slices.serialize(bare, encodings != nullptr);
  }
  base::Span gzip(base::Level::Info, TARGET, "gzip", "json={}", text_size);
  IoResult<storage::Fragments> packed = slices.pack();
  if (!packed) return std::unexpected(std::move(packed.error()));
  const record::Digest digest =
      encodings != nullptr ? encodings->digests().of(*packed) : record::Digest::of(*packed);
  return Encodings::Encoded{std::move(*packed), digest, text_size, slices.reads_back()};
}

// The revision's copy, or the fault of not having one.
std::expected<storage::Fragments, RevFault> copy_of(Backing& backing, std::uint64_t rev) {
  IoResult<std::optional<storage::Fragments>> got = backing.get_fragments(rev);
  if (!got) return std::unexpected(RevFault(rev_fault::Unreadable{rev, std::move(got.error())}));
  if (!*got) return std::unexpected(RevFault(rev_fault::NeverWritten{rev, backing.names(rev)}));
  return std::move(**got);
}

}  // namespace

const Encodings::Encoded* Encodings::find(const Document& document) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->document.content() == document.content()) return &it->encoded;
  }
  return nullptr;
}

const Document* Encodings::written_as(const storage::Fragments& bytes) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->encoded.reads_back && it->encoded.bytes == bytes) return &it->document;
  }
  return nullptr;
}

std::span<const doc::AssetHash> Encodings::references_of(const Document* written) const {
  for (const Entry& e : entries_)
    if (&e.document == written) return e.references;
  return {};
}

void Encodings::keep(const Document& document, Encoded encoded) {
  std::erase_if(entries_, [&](const Entry& e) { return e.document.content() == document.content(); });
  if (entries_.size() == KEPT) entries_.erase(entries_.begin());
  std::vector<doc::AssetHash> references = references_.of(document);
  entries_.push_back(Entry{document, std::move(encoded), std::move(references)});
}

IoResult<record::Digest> write(Backing& backing, std::uint64_t rev, const Document& document, assets::AssetSink& sink,
                               Encodings* encodings) {
  for (const auto& [hash, asset] : document.assets())
    if (IoResult<void> put = sink.put(hash, asset); !put) return std::unexpected(std::move(put.error()));
  IoResult<Encodings::Encoded> gz = encode(document, encodings);
  if (!gz) return std::unexpected(std::move(gz.error()));
  if (IoResult<void> put = backing.put_fragments(rev, gz->bytes); !put) return std::unexpected(std::move(put.error()));
  const record::Digest digest = gz->digest;
  if (encodings != nullptr) encodings->keep(document, std::move(*gz));
  return digest;
}

namespace {

// read, and the kept document whose text the copy holds, if any.
std::expected<Document, RevFault> read_kept(Backing& backing, std::uint64_t rev, const Encodings* encodings,
                                            const Document** kept) {
  if (rev == 0) return Document();
  std::expected<storage::Fragments, RevFault> copy = copy_of(backing, rev);
  if (!copy) return std::unexpected(std::move(copy.error()));
  if (const Document* written = encodings != nullptr ? encodings->written_as(*copy) : nullptr) {
    *kept = written;
    // Exactly the text written from that document: it decodes to the same
    // content without payloads, made a new value as decoding makes it (an
    // allocator that covers the identifiers it holds, revision 0), then
    // given the revision as below.
    doc::Content content = written->content();
    content.assets.clear();
    const Document decoded(std::move(content));
    return Document::restored(decoded, doc::Rev(rev), decoded.allocator());
  }
  IoResult<Bytes> json = unpack(copy->joined());
  if (!json) return std::unexpected(RevFault(rev_fault::Unreadable{rev, std::move(json.error())}));
  std::expected<Document, doc::json::Error> document = doc::json::read_document(*json);
  if (!document) return std::unexpected(RevFault(rev_fault::NotADocument{rev, std::move(document.error())}));
  // A document read is a new value at revision 0: it takes the revision it
  // was stored as, under a fresh stamp.
  return Document::restored(*document, doc::Rev(rev), document->allocator());
}

std::expected<Document, RevFault> attached_to(Document document, assets::AssetSource& source,
                                              std::span<const doc::AssetHash> referenced) {
  auto fetched = document.attach_assets(referenced, [&source](const doc::AssetHash& hash) {
    return assets::hydrate(source, hash);
  });
  if (!fetched) return std::unexpected(RevFault(rev_fault::ArtworkFault{std::move(fetched.error())}));
  return document;
}

}  // namespace

std::expected<Document, RevFault> read(Backing& backing, std::uint64_t rev, const Encodings* encodings) {
  const Document* kept = nullptr;
  return read_kept(backing, rev, encodings, &kept);
}

std::expected<Document, RevFault> read_attached(Backing& backing, std::uint64_t rev, assets::AssetSource& source,
                                                const Encodings* encodings) {
  const Document* kept = nullptr;
  std::expected<Document, RevFault> document = read_kept(backing, rev, encodings, &kept);
  if (!document) return document;
  if (kept != nullptr) return attached_to(std::move(*document), source, encodings->references_of(kept));
  const std::vector<doc::AssetHash> referenced = document->referenced_assets();
  return attached_to(std::move(*document), source, referenced);
}

std::expected<record::Digest, RevFault> stamp(Backing& backing, std::uint64_t rev) {
  if (rev == 0) return record::Digest::of_nothing();
  std::expected<storage::Fragments, RevFault> copy = copy_of(backing, rev);
  if (!copy) return std::unexpected(std::move(copy.error()));
  return record::Digest::of(*copy);
}

std::expected<Document, RevFault> attached(Document document, assets::AssetSource& source) {
  const std::vector<doc::AssetHash> referenced = document.referenced_assets();
  return attached_to(std::move(document), source, referenced);
}

}  // namespace tavrendol::store::revs
