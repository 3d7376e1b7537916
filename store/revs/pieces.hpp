#pragma once
// A revision file compressed piece by piece, so that writing the next
// revision compresses only the pieces its edit changed.
//
// The document text is cut at fixed places: the records of each kind go in
// pieces of consecutive identifier ranges (PIECE_IDS identifiers each), and
// the text around the record maps (the opening with the name and top, the
// maps' keys and closing braces) in pieces of its own. Each piece is
// compressed alone into a deflate segment that ends with a full flush, so it
// refers to nothing before it and ends on a byte boundary; the segments one
// after another, closed by an empty final block, are one deflate stream of
// the whole text. Where the cuts fall depends only on the text, so equal
// content gives equal bytes however its maps are laid out.
//
// The pieces of the last text packed are kept with their compressed bytes
// and CRC-32s. The next document is compared with the last one map by map
// (maps folded from one another compare in the cost of their differences),
// and only the ranges holding a record that differs are written and
// compressed again.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/document.hpp"
#include "doc/kind.hpp"
#include "store/storage/io_error.hpp"
#include "store/storage/parts.hpp"
#include "store/storage/storage.hpp"

namespace tavrendol::store::revs {

// The identifiers a piece of records spans: ids [k·PIECE_IDS, (k+1)·PIECE_IDS).
inline constexpr std::uint32_t PIECE_IDS = 256;

class Pieces {
 public:
  // Writes the text of every piece of the document (which holds no assets)
  // that differs from the last one packed; answers the length of the whole
  // text. pack() must follow. With `reading_back`, the pieces written are
  // read once to tell reads_back().
  std::size_t serialize(const doc::Document& bare, bool reading_back);
  // Compresses the pieces written and joins them with the kept ones into
  // one gzip member of the whole text, which becomes the last one packed.
  // The member's parts are the header, each piece's segment (a kept one
  // shared with the members packed before) and the closing. A compressor
  // failure leaves nothing kept.
  storage::IoResult<storage::Parts> pack();
  // Whether the text last packed reads back as the document it was written
  // from: the reader refuses what no writer check stops (a string that is
  // not UTF-8, a record keyed by identifier 0, a zero where a field must not
  // be one, a version above the reader's), so every piece is read once when
  // written. False when the pieces were not read.
  bool reads_back() const noexcept { return reads_back_; }

  // Forgets the last text packed.
  void clear();

 private:
  // A piece of records or of the text around them, as packed last or about
  // to be packed. `at` is where the text of a piece written anew starts in
  // `texts_`; `packed` is the segment of a piece compressed.
  struct Piece {
    std::uint32_t range = 0;  // identifiers / PIECE_IDS; unused for the text around
    bool after_others = false;
    bool fresh = false;
    bool reads_back = true;
    std::uint32_t crc = 0;
    // Segments::crc_shift of the text's size.
    std::uint32_t crc_shift = 0;
    std::size_t text_size = 0;
    std::size_t at = 0;
    storage::Part packed;
  };
  struct Around {
    std::string text;
    Piece piece;
  };
  template <class K>
  void serialize_kind(const doc::Document& bare, bool reading_back, std::vector<Piece>& out);

  // The last document packed and its pieces, in text order per map.
  std::optional<doc::Document> document_;
  std::array<std::vector<Piece>, doc::KIND_COUNT> records_;
  std::vector<Around> around_;
  bool reads_back_ = false;

  // Between serialize() and pack(): the pieces of the next text and the
  // texts written anew, one after another.
  std::optional<doc::Document> next_document_;
  std::array<std::vector<Piece>, doc::KIND_COUNT> next_records_;
  std::vector<Around> next_around_;
  std::string texts_;
  std::size_t text_size_ = 0;
};

}  // namespace tavrendol::store::revs
