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
// Each map's slices are held in a trie over their ranges, whose nodes are
// shared from one text to the next: a node holds its slices' segments in a
// group and their texts' CRC-32 joined. An edit makes anew the nodes above
// the slices it changes, and the member's fragments and CRC-32 are joined
// from the maps' top nodes and the text around them, so that the cost of a
// text follows what changed and not how many slices it has.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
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
  // A slice of records or of the text around them, as packed: its segment,
  // and its text's CRC-32 and length.
  struct Slice {
    std::uint32_t range = 0;  // identifiers / SLICE_IDS; unused for the text around
    bool after_others = false;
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
    // Written anew and not compressed yet.
    bool fresh = false;
  };
  // What a run of slices makes one after another: their texts' CRC-32 and
  // length, and whether each reads back.
  struct Joined {
    std::uint32_t crc = 0;
    // Segments::crc_shift of the length.
    std::uint32_t crc_shift = 0;
    std::size_t length = 0;
    bool reads_back = true;
  };
  // The node of a map's trie over the ranges of its slices, immutable: at
  // height 1 the slices of up to FANOUT ranges in a row, by range; above it,
  // the nodes of FANOUT times as many, by the range's digit at that height.
  // A node with no slice under it is not made.
  static constexpr std::uint32_t DIGIT_BITS = 4;
  static constexpr std::uint32_t FANOUT = 1u << DIGIT_BITS;
  struct Node {
    std::vector<Slice> slices;
    std::array<std::shared_ptr<const Node>, FANOUT> children;
    Joined joined;
    // The slices' segments in text order, the children's as their groups.
    storage::Fragments segments;
  };
  using Tree = std::shared_ptr<const Node>;
  // A map's slices; height 0 when it has none.
  struct Map {
    Tree root;
    std::uint32_t height = 0;
  };
  // A range's slice written anew, or none where the range's records left.
  struct Change {
    std::uint32_t range = 0;
    std::optional<Slice> slice;
  };

  static Tree bottom(std::vector<Slice> slices);
  static Tree above(const std::array<Tree, FANOUT>& children);
  // The node with the changes (ascending, all under it) made.
  static Tree apply(const Tree& node, std::uint32_t height, std::span<const Change> changes);
  // The map with the changes (ascending) made.
  static Map applied(const Map& map, std::span<const Change> changes);
  // The slice of the least range at or after `from`, or null.
  static const Slice* first_from(const Tree& node, std::uint32_t height, std::uint32_t from);
  // A node's segments as one group, held by the node.
  static storage::Fragments::Group group_of(const Tree& node);

  template <class K>
  void serialize_kind(const doc::Document& bare, bool reading_back, Segments& segments, Map& out);
  // The slice of the map's records in the range, written as after others
  // or as the map's first, or none when the range holds no record.
  template <class K>
  std::optional<Slice> write_slice(const doc::Document& bare, std::uint32_t range, bool after_others,
                                   bool reading_back, Segments& segments, std::string& opening);
  // Compresses the slice's text into its segment, unless compressing
  // failed before in this text.
  void compress(Slice& slice, std::string_view text, Segments& segments);

  // The last document packed and its slices.
  std::optional<doc::Document> document_;
  std::array<Map, doc::KIND_COUNT> records_;
  std::vector<Around> around_;
  bool reads_back_ = false;

  // Between serialize() and pack(): the slices of the next text, the first
  // compressor failure, and the text of the slice being written.
  std::optional<doc::Document> next_document_;
  std::array<Map, doc::KIND_COUNT> next_records_;
  std::vector<Around> next_around_;
  std::optional<storage::IoError> failed_;
  std::string text_;
  std::size_t text_size_ = 0;
};

}  // namespace tavrendol::store::revs
