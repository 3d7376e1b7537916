#pragma once
// The document text: the JSON form of one Document, the content of every
// revision file.
//
//   {"version":3,"name":"…","top":"b1","blocks":{"b1":{…},…},"pins":{…},
//    "routes":{…},"route_labels":{…},"texts":{…},"areas":{…},"images":{…},
//    "assets":{"<64 hex digits>":{"svg":"…"},…}}
//
// Compact, keys in that order; "name" left out when empty, "top" when none,
// each map when empty. Map members ascend by identifier number (b9 before
// b10) or by digest bytes. Only the stored content is written: revision,
// stamp and allocator are made afresh on reading.
//
// Reading takes the keys in any order and ignores keys it does not know
// (their values must still be well-formed JSON, and count against the
// nesting limit). A "version" above 3 is refused at once, before anything
// after it is read. A record keyed by the zero identifier is refused, since
// 0 names nothing: "\"b0\" names no block: records are numbered from 1".
// Errors carry their place: "{message} at line {} column {}".

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "doc/document.hpp"
#include "doc/kind.hpp"
#include "doc/json/error.hpp"
#include "doc/json/write_error.hpp"

namespace tavrendol::doc::json {

// Appends the document text to `out`. Fails only for an SVG asset whose bytes
// are not UTF-8; `out` is then left as it was. A document without assets
// (Document::without_assets) always writes.
[[nodiscard]] std::expected<void, WriteError> write_document(std::string& out, const Document& document);

// The text of a document without assets in the slices write_document makes
// it of, for a writer that keeps the slices of a text that did not change:
//   write_opening, then for every record map that is not empty (in kind
//   order) write_map_opening, its entries (separated by commas) and
//   MAP_CLOSING, then DOCUMENT_CLOSING.
// write_entries appends the entries of the map whose identifiers lie in
// [from, to), each but the first preceded by a comma, and the first too when
// `after_others`; it answers how many it wrote.
void write_opening(std::string& out, const Document& document);
template <class K>
void write_map_opening(std::string& out);
template <class K>
std::size_t write_entries(std::string& out, const kind::Map<K>& map, std::uint32_t from, std::uint64_t to,
                          bool after_others);
inline constexpr std::string_view MAP_CLOSING = "}";
inline constexpr std::string_view DOCUMENT_CLOSING = "}";

// The document text alone.
[[nodiscard]] std::expected<std::string, WriteError> document_text(const Document& document);

// Reads a whole document text into a document at revision 0 with a fresh
// stamp and an allocator above every identifier read. Only white space may
// follow the top-level object. The bytes may be anything: strings must hold
// UTF-8.
[[nodiscard]] std::expected<Document, Error> read_document(std::string_view text);
[[nodiscard]] std::expected<Document, Error> read_document(std::span<const std::uint8_t> bytes);

// Reads the text as read_document does, with the same checks in the same
// order and so the same error, but keeps no record: each is read into a
// record of its own and dropped, and no document is built. For a writer
// that only asks whether its text reads back.
[[nodiscard]] std::expected<void, Error> check_document(std::string_view text);

}  // namespace tavrendol::doc::json
