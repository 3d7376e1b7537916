/*
 * Writes and reads the clipboard snapshot's eight lists. write_snapshot emits the object form with
 * its keys in SnapshotField order, records through their codecs and assets through write_asset,
 * whose failure stops it at once. read_snapshot hands read_struct two visitors: visit_map for the
 * object form, which tracks the keys it has seen in a bit mask, and visit_seq for the array form,
 * which takes the lists by position. Both visitors fill the snapshot through read_field, so each
 * list is read by the same codec in either form.
 */
#include "doc/json/snapshot.hpp"

#include <cstdint>

#include "doc/json/asset.hpp"
#include "doc/json/block_model.hpp"
#include "doc/json/codec.hpp"
#include "doc/json/ids.hpp"

namespace tavrendol::doc::json {

namespace {

constexpr std::string_view EXPECTING = "struct Snapshot";
// The array form's length message; its 8 must match SNAPSHOT_FIELD_COUNT, the number of elements
// visit_seq demands.
constexpr std::string_view EXPECTING_ALL = "struct Snapshot with 8 elements";

// A record list: an array of [identifier, record] pairs; an asset list: an
// array of assets.
bool read_field(Reader& r, SnapshotField field, Snapshot& out) {
  switch (field) {
    case SnapshotField::Blocks: return Codec<decltype(out.blocks)>::read(r, out.blocks);
    case SnapshotField::Pins: return Codec<decltype(out.pins)>::read(r, out.pins);
    case SnapshotField::Routes: return Codec<decltype(out.routes)>::read(r, out.routes);
    case SnapshotField::Labels: return Codec<decltype(out.labels)>::read(r, out.labels);
    case SnapshotField::Texts: return Codec<decltype(out.texts)>::read(r, out.texts);
    case SnapshotField::Areas: return Codec<decltype(out.areas)>::read(r, out.areas);
    case SnapshotField::Images: return Codec<decltype(out.images)>::read(r, out.images);
    case SnapshotField::Assets: return Sequence<AssetReader>::read(r, out.assets);
  }
  return false;
}

bool visit_map(Reader& r, MapAccess& map, Snapshot& out) {
  // One bit per SnapshotField, with the enumerator value as the bit index, so at most 32 fields
  // fit.
  std::uint32_t seen = 0;
  const bool members = map.each_key([&](std::string_view key) {
    const auto field = snapshot_field(key);
    if (!field) return map.colon() && r.skip();
    const std::uint32_t bit = 1u << static_cast<unsigned>(*field);
    // A repeated key fails on the key itself, before its colon and value are read.
    if (seen & bit) return r.duplicate_field(key);
    seen |= bit;
    return map.colon() && read_field(r, *field, out);
  });
  if (!members) return false;
  // Every field is required: the first unseen one in enumerator order is reported, so a text
  // lacking "pins" and "areas" fails naming "pins".
  for (std::size_t i = 0; i < SNAPSHOT_FIELD_COUNT; ++i) {
    if (!(seen & (1u << i))) return r.missing_field(key_of(static_cast<SnapshotField>(i)));
  }
  return true;
}

bool visit_seq(Reader& r, SeqAccess& seq, Snapshot& out) {
  for (std::size_t i = 0; i < SNAPSHOT_FIELD_COUNT; ++i) {
    switch (seq.next()) {
      case Step::Fail: return false;
      // i counts the lists read so far, so an array of five lists fails with invalid length 5.
      case Step::End: return r.invalid_length(i, EXPECTING_ALL);
      case Step::Item: break;
    }
    if (!read_field(r, static_cast<SnapshotField>(i), out)) return false;
  }
  return true;
}

template <class List>
void write_records(Writer& w, SnapshotField field, const List& list) {
  w.plain_key(key_of(field));
  Codec<List>::write(w, list);
}

}  // namespace

std::expected<void, WriteError> write_snapshot(Writer& w, const Snapshot& snapshot) {
  w.begin_object();
  write_records(w, SnapshotField::Blocks, snapshot.blocks);
  write_records(w, SnapshotField::Pins, snapshot.pins);
  write_records(w, SnapshotField::Routes, snapshot.routes);
  write_records(w, SnapshotField::Labels, snapshot.labels);
  write_records(w, SnapshotField::Texts, snapshot.texts);
  write_records(w, SnapshotField::Areas, snapshot.areas);
  write_records(w, SnapshotField::Images, snapshot.images);
  w.plain_key(key_of(SnapshotField::Assets));
  w.begin_array();
  for (const Asset& asset : snapshot.assets) {
    w.element();
    // On failure the array and the object stay open; the partial text is the caller's to drop.
    if (auto written = write_asset(w, asset); !written) return written;
  }
  w.end_array();
  w.end_object();
  return {};
}

bool read_snapshot(Reader& r, Snapshot& out) {
  return r.read_struct(
      EXPECTING, [&](MapAccess& map) { return visit_map(r, map, out); },
      [&](SeqAccess& seq) { return visit_seq(r, seq, out); });
}

std::expected<Snapshot, Error> read_snapshot(std::string_view text) {
  Reader r(text);
  Snapshot out;
  // r.end() rejects anything but white space after the value; either failure returns the reader's
  // recorded error.
  if (!read_snapshot(r, out) || !r.end()) return std::unexpected(r.error());
  return out;
}

}  // namespace tavrendol::doc::json
