#pragma once
// The clipboard snapshot's text: an object of eight lists, all required,
// {"blocks":[["b1",{…}],…],"pins":[…],"routes":[…],"labels":[…],"texts":[…],
// "areas":[…],"images":[…],"assets":[{"svg":"…"},…]}, or the array of the
// eight lists in that order.
//
// Each record list holds pairs, ["b1",{…}]: the identifier text of the
// list's kind and the record. Pairs stay in the order read, repeats
// included; nothing is checked between them. The asset list holds asset
// objects and no digests. Keys are matched by snapshot_field; other keys are
// skipped with their values; a key met twice fails at once.
//
// Writing gives the object form with all eight keys in that order, empty
// lists as [], every record by the document's record writer and every asset
// by its asset writer.

#include <expected>
#include <string_view>

#include "doc/json/error.hpp"
#include "doc/json/reader.hpp"
#include "doc/json/write_error.hpp"
#include "doc/json/writer.hpp"
#include "doc/snapshot.hpp"

namespace tavrendol::doc::json {

// Appends the snapshot. Fails only for an SVG payload that is not UTF-8;
// what was appended is then left unfinished, for the caller to drop.
[[nodiscard]] std::expected<void, WriteError> write_snapshot(Writer& w, const Snapshot& snapshot);

// The snapshot value at the reader's place.
[[nodiscard]] bool read_snapshot(Reader& r, Snapshot& out);

// A whole text holding one snapshot; only white space may follow it.
[[nodiscard]] std::expected<Snapshot, Error> read_snapshot(std::string_view text);

}  // namespace tavrendol::doc::json
