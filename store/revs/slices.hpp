#pragma once
// A revision file compressed slice by slice, so that writing the next
// revision compresses only the slices its edit changed.
//
// The document text is cut at fixed places: the records of each kind go in
// slices of consecutive identifier ranges (SLICE_IDS identifiers each), and
// the text around the record maps (the opening with the name and top, the
// maps' keys and closing braces) in slices of its own. Each slice is
// compressed alone into a deflate segment that ends with a full flush, so it
// refers to nothing before it and ends on a byte boundary; the segments one
// after another, closed by an empty final block, are one deflate stream of
// the whole text. Where the cuts fall depends only on the text, so equal
// content gives equal bytes however its maps are laid out.
//
// Each slice of records is compressed as soon as it is written, so the
// whole text is never held at once: only the slice being written.
//
// The slices of the last text packed are kept with their compressed bytes
// and CRC-32s. The next document is compared with the last one map by map
// (maps folded from one another compare in the cost of their differences),
// and only the ranges holding a record that differs are written and
// compressed again.
//
// The member's CRC-32 is joined from the slices' own. The slices are taken
// in runs of CRC_RUN in text order, and the joined CRC-32 of each run is
// kept with the segments it was joined from: a run that holds the same
// segments at the same place as in the last member is not joined again, so
// an edit joins the runs it touches and one value per run.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "doc/kind.hpp"
#include "store/revs/gzip.hpp"
#include "store/storage/io_error.hpp"
#include "store/storage/fragments.hpp"
#include "store/storage/storage.hpp"

namespace tavrendol::store::revs {

// The identifiers a slice of records spans: ids [k·SLICE_IDS, (k+1)·SLICE_IDS).
inline constexpr std::uint32_t SLICE_IDS = 256;
// The slices whose joined CRC-32 is kept as one.
inline constexpr std::size_t CRC_RUN = 16;

class Slices {
 public:
  // Writes and compresses every slice of records of the document (which
  // holds no assets) that differs from the last one packed; answers the
  // length of the whole text. pack() must follow. With `reading_back`, the
  // slices written are read once to tell reads_back().
  std::size_t serialize(const doc::Document& bare, bool reading_back);
  // Compresses the text around the records and joins it with the slices
  // into one gzip member of the whole text, which becomes the last one
  // packed. The member's fragments are the header, each slice's segment (a
  // kept one shared with the members packed before) and the closing. A
  // compressor failure, here or in serialize(), leaves nothing kept.
  storage::IoResult<storage::Fragments> pack();
  // Whether the text last packed reads back as the document it was written
  // from: the reader refuses what no writer check stops (a string that is
  // not UTF-8, a record keyed by identifier 0, a zero where a field must not
  // be one, a version above the reader's), so every slice is read once when
  // written. False when the slices were not read.
  bool reads_back() const noexcept { return reads_back_; }

  // Forgets the last text packed.
  void clear();

 private:
  // A slice of records or of the text around them, as packed last or about
  // to be packed. `fresh` marks a slice written anew and not compressed
  // yet; `packed` is the segment of a slice compressed.
  struct Slice {
    std::uint32_t range = 0;  // identifiers / SLICE_IDS; unused for the text around
    bool after_others = false;
    bool fresh = false;
    bool reads_back = true;
    std::uint32_t crc = 0;
    // Segments::crc_shift of the text's size.
    std::uint32_t crc_shift = 0;
    std::size_t text_size = 0;
    storage::Fragment packed;
  };
  struct Around {
    std::string text;
    Slice slice;
  };
  // CRC_RUN slices one after another in the text (fewer at its end): their
  // segments, and the CRC-32 and length of their texts joined.
  struct Run {
    std::vector<storage::Fragment> segments;
    std::uint32_t crc = 0;
    std::uint32_t crc_shift = 0;
    std::size_t length = 0;
  };
  // The CRC-32 and length of the whole text of the slices placed, in text
  // order, joined run by run; runs_ becomes theirs.
  std::pair<std::uint32_t, std::size_t> join_runs(const std::vector<const Slice*>& placed);

  template <class K>
  void serialize_kind(const doc::Document& bare, bool reading_back, Segments& segments, std::vector<Slice>& out);
  // Compresses the slice's text into its segment, unless compressing
  // failed before in this text.
  void compress(Slice& slice, std::string_view text, Segments& segments);

  // The last document packed and its slices, in text order per map.
  std::optional<doc::Document> document_;
  std::array<std::vector<Slice>, doc::KIND_COUNT> records_;
  std::vector<Around> around_;
  // The runs of the last member's slices.
  std::vector<Run> runs_;
  bool reads_back_ = false;

  // Between serialize() and pack(): the slices of the next text, the first
  // compressor failure, and the text of the slice being written.
  std::optional<doc::Document> next_document_;
  std::array<std::vector<Slice>, doc::KIND_COUNT> next_records_;
  std::vector<Around> next_around_;
  std::optional<storage::IoError> failed_;
  std::string text_;
  std::size_t text_size_ = 0;
};

}  // namespace tavrendol::store::revs
