#pragma once
// One value as a whole text: the entry points of writing and reading.
//
// The document text's machinery, by file:
//   error.hpp       the read error: message, line, column
//   writer.hpp      the compact writer and its one escape table
//   reader.hpp      the pull reader: plain values, objects, arrays,
//                   enumerations, skipping, errors and where they are placed
//   unexpected.hpp  how type and value errors name what was found
//   codec.hpp       codecs: integers, bool, strings, optional, vectors,
//                   shared records, maps by key codec, unit enumerations
//   record.hpp      records stated as their fields
//   value.hpp       a value of any shape, read whole
//   ids.hpp, values.hpp, geometry.hpp, block_model.hpp
//                   the JSON forms of identifiers and digests, enumerations,
//                   grid and screen values, and records
//   payload.hpp     SVG and PNG payloads: JSON strings, Base64, byte arrays
//   asset.hpp       an asset as {"svg":…} or {"png":…}
//   write_error.hpp the one failure of writing (SVG bytes that are not UTF-8)
//   document.hpp    the document text: writing and reading a Document
//   snapshot.hpp    writing and reading the clipboard snapshot's record lists

#include <expected>
#include <string>
#include <string_view>

#include "doc/json/codec.hpp"
#include "doc/json/error.hpp"

namespace tavrendol::doc::json {

// Appends the compact text of `value`.
template <class T, class C = Codec<T>>
void write_text(std::string& out, const T& value) {
  Writer w(out);
  C::write(w, value);
}

template <class T, class C = Codec<T>>
std::string to_text(const T& value) {
  std::string out;
  write_text<T, C>(out, value);
  return out;
}

// Reads `text` as one value of T; only white space may follow it ("trailing
// characters" otherwise). The text may be any bytes: strings must hold UTF-8.
template <class T, class C = Codec<T>>
std::expected<T, Error> read_text(std::string_view text) {
  Reader r(text);
  T value{};
  if (!C::read(r, value) || !r.end()) return std::unexpected(r.error());
  return value;
}

}  // namespace tavrendol::doc::json
