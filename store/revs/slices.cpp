#include "store/revs/slices.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "doc/json/document.hpp"
#include "store/revs/gzip.hpp"

namespace tavrendol::store::revs {

using doc::Document;
using storage::Bytes;
using storage::IoError;
using storage::IoResult;

namespace {

// The most room the text of the slice being written keeps between writes:
// a slice of a few hundred records usually takes far less.
constexpr std::size_t KEPT_TEXT = std::size_t{1} << 20;

// The text that entries of a record map are read back in, as the only map
// of a document of the given version: this opening, the entries (without a
// comma before the first), then MAP_CLOSING and DOCUMENT_CLOSING. It ends
// with the map's '{'.
template <class K>
std::string entries_opening(std::uint32_t version) {
  std::string text = "{\"version\":" + std::to_string(version);
  doc::json::write_map_opening<K>(text);
  return text;
}

}  // namespace

void Slices::compress(Slice& slice, std::string_view text, Segments& segments) {
  if (failed_) return;
  Bytes segment;
  IoResult<std::uint32_t> text_crc = segments.append(segment, text);
  if (!text_crc) {
    failed_ = std::move(text_crc.error());
    return;
  }
  slice.crc = *text_crc;
  slice.crc_shift = Segments::crc_shift(slice.text_size);
  // The segment is kept for as long as the slice stays unchanged.
  if (segment.capacity() - segment.size() > segment.size() / 4) segment.shrink_to_fit();
  slice.packed = std::make_shared<const Bytes>(std::move(segment));
}

Slices::Tree Slices::bottom(std::vector<Slice> slices) {
  if (slices.empty()) return nullptr;
  auto node = std::make_shared<Node>();
  Joined& joined = node->joined;
  node->segments.reserve(slices.size());
  for (const Slice& slice : slices) {
    joined.crc = Segments::join_crc_by(joined.crc, slice.crc, slice.crc_shift);
    joined.length += slice.text_size;
    joined.reads_back &= slice.reads_back;
    node->segments.add(slice.packed);
  }
  joined.crc_shift = Segments::crc_shift(joined.length);
  node->slices = std::move(slices);
  return node;
}

storage::Fragments::Group Slices::group_of(const Tree& node) { return {node, &node->segments}; }

Slices::Tree Slices::above(const std::array<Tree, FANOUT>& children) {
  if (std::ranges::none_of(children, [](const Tree& child) { return child != nullptr; })) return nullptr;
  auto node = std::make_shared<Node>();
  Joined& joined = node->joined;
  for (const Tree& child : children) {
    if (!child) continue;
    joined.crc = Segments::join_crc_by(joined.crc, child->joined.crc, child->joined.crc_shift);
    joined.length += child->joined.length;
    joined.reads_back &= child->joined.reads_back;
    node->segments.add(group_of(child));
  }
  joined.crc_shift = Segments::crc_shift(joined.length);
  node->children = children;
  return node;
}

Slices::Tree Slices::apply(const Tree& node, std::uint32_t height, std::span<const Change> changes) {
  if (height == 1) {
    // The kept slices and the changes merged by range.
    std::vector<Slice> slices;
    const std::vector<Slice> none;
    const std::vector<Slice>& kept = node ? node->slices : none;
    slices.reserve(kept.size() + changes.size());
    auto k = kept.begin();
    for (const Change& change : changes) {
      for (; k != kept.end() && k->range < change.range; ++k) slices.push_back(*k);
      if (k != kept.end() && k->range == change.range) ++k;
      if (change.slice) slices.push_back(*change.slice);
    }
    slices.insert(slices.end(), k, kept.end());
    return bottom(std::move(slices));
  }
  std::array<Tree, FANOUT> children;
  if (node) children = node->children;
  const std::uint32_t shift = DIGIT_BITS * (height - 1);
  for (std::size_t i = 0; i < changes.size();) {
    const std::uint32_t digit = (changes[i].range >> shift) & (FANOUT - 1);
    std::size_t j = i + 1;
    while (j < changes.size() && ((changes[j].range >> shift) & (FANOUT - 1)) == digit) ++j;
    children[digit] = apply(children[digit], height - 1, changes.subspan(i, j - i));
    i = j;
  }
  return above(children);
}

Slices::Map Slices::applied(const Map& map, std::span<const Change> changes) {
  if (changes.empty()) return map;
  Map out = map;
  // The trie grows a level above its top while a range lies past all it can hold.
  const std::uint32_t last = changes.back().range;
  auto holds = [&last](std::uint32_t height) {
    return DIGIT_BITS * height >= 32 || (last >> (DIGIT_BITS * height)) == 0;
  };
  if (!out.root) out.height = 1;
  while (!holds(out.height)) {
    if (out.root) {
      std::array<Tree, FANOUT> children;
      children[0] = out.root;
      out.root = above(children);
    }
    ++out.height;
  }
  out.root = apply(out.root, out.height, changes);
  if (!out.root) out.height = 0;
  return out;
}

const Slices::Slice* Slices::first_from(const Tree& node, std::uint32_t height, std::uint32_t from) {
  if (!node) return nullptr;
  if (height == 1) {
    auto it = std::ranges::lower_bound(node->slices, from, {}, &Slice::range);
    return it == node->slices.end() ? nullptr : &*it;
  }
  const std::uint32_t shift = DIGIT_BITS * (height - 1);
  const std::uint32_t digit = (from >> shift) & (FANOUT - 1);
  for (std::uint32_t d = digit; d < FANOUT; ++d) {
    // Past the digit of `from`, every range of the child comes after it.
    if (const Slice* slice = first_from(node->children[d], height - 1, d == digit ? from : 0)) return slice;
  }
  return nullptr;
}

template <class K>
std::optional<Slices::Slice> Slices::write_slice(const Document& bare, std::uint32_t range, bool after_others,
                                                 bool reading_back, Segments& segments, std::string& opening) {
  // A slice is written after the opening it is read back in, so that
  // reading it back takes no copy; the slice's own text starts at the
  // opening's last byte (its '{' turned into the comma that follows other
  // slices) or right after it.
  if (opening.empty()) opening = entries_opening<K>(bare.version());
  text_.assign(opening);
  const std::uint64_t from = std::uint64_t{range} * SLICE_IDS;
  if (doc::json::write_entries<K>(text_, bare.records<K>(), static_cast<std::uint32_t>(from), from + SLICE_IDS,
                                  false) == 0)
    return std::nullopt;  // every record of the range left
  const std::size_t entries_end = text_.size();
  Slice slice;
  slice.range = range;
  slice.after_others = after_others;
  if (reading_back) {
    text_ += doc::json::MAP_CLOSING;
    text_ += doc::json::DOCUMENT_CLOSING;
    slice.reads_back = doc::json::check_document(text_).has_value();
  } else {
    slice.reads_back = false;
  }
  const std::size_t start = after_others ? opening.size() - 1 : opening.size();
  if (after_others) text_[start] = ',';
  const std::string_view text = std::string_view(text_).substr(start, entries_end - start);
  slice.text_size = text.size();
  compress(slice, text, segments);
  return slice;
}

template <class K>
void Slices::serialize_kind(const Document& bare, bool reading_back, Segments& segments, Map& out) {
  const doc::kind::Map<K>& map = bare.records<K>();
  const Map none;
  const Map& kept = document_ ? records_[K::index] : none;

  // The ranges that may differ from the kept slices: every range of a record
  // that differs from the last document's, or every range when there is none.
  std::vector<std::uint32_t> changed;
  auto note = [&changed](std::uint32_t id) {
    const std::uint32_t range = id / SLICE_IDS;
    if (changed.empty() || changed.back() != range) changed.push_back(range);
    return true;
  };
  if (document_) {
    document_->records<K>().diff(map, [&](doc::Id<K> id, const auto*, const auto*) { return note(id.value); });
  } else {
    map.for_each([&](doc::Id<K> id, const auto&) { note(id.value); });
  }
  if (changed.empty()) {
    // Nothing of the map differs: its slices are the kept ones as they are.
    out = kept;
    if (out.root) text_size_ += out.root->joined.length;
    return;
  }

  // The map's first slice is written without the comma that follows other
  // slices. Every kept slice not written again keeps its place after others
  // but the first of them, which may come first now or come first no more.
  const Slice* first_kept = first_from(kept.root, kept.height, 0);
  while (first_kept != nullptr && std::ranges::binary_search(changed, first_kept->range))
    first_kept = first_from(kept.root, kept.height, first_kept->range + 1);

  // The opening the map's slices are read back in, made when the first one
  // is written: an edit leaves most maps whole.
  std::string opening;
  std::vector<Change> changes;
  changes.reserve(changed.size() + 1);
  bool after_others = false;
  auto place_first_kept = [&] {
    if (first_kept->after_others != after_others)
      changes.push_back({first_kept->range, write_slice<K>(bare, first_kept->range, after_others, reading_back,
                                                           segments, opening)});
    first_kept = nullptr;
    after_others = true;
  };
  for (const std::uint32_t range : changed) {
    if (first_kept != nullptr && first_kept->range < range) place_first_kept();
    std::optional<Slice> slice = write_slice<K>(bare, range, after_others, reading_back, segments, opening);
    after_others |= slice.has_value();
    changes.push_back({range, std::move(slice)});
  }
  if (first_kept != nullptr) place_first_kept();

  out = applied(kept, changes);
  if (out.root) text_size_ += out.root->joined.length;
}

std::size_t Slices::serialize(const Document& bare, bool reading_back) {
  text_size_ = 0;
  next_around_.clear();
  failed_.reset();
  Segments segments;
  doc::kind::for_each_kind(
      [&]<class K>() { serialize_kind<K>(bare, reading_back, segments, next_records_[K::index]); });
  // A slice of huge records leaves a buffer as large as its text: let it go.
  if (text_.capacity() > KEPT_TEXT) text_ = std::string();

  // The text around the maps: before the first map's records, between each
  // map's and the next one's, and after the last one's.
  std::string text;
  bool opening_reads_back = true;
  auto around = [&] {
    Around a;
    const std::size_t j = next_around_.size();
    if (j < around_.size() && around_[j].text == text) {
      a = around_[j];
      a.fresh = false;
    } else {
      a.text = text;
      a.fresh = true;
      a.slice.reads_back = j > 0 || opening_reads_back;
      a.slice.text_size = text.size();
    }
    text_size_ += a.slice.text_size;
    next_around_.push_back(std::move(a));
    text.clear();
  };
  doc::json::write_opening(text, bare);
  // The name and top read back as a document of nothing else.
  opening_reads_back =
      reading_back && doc::json::check_document(text + std::string(doc::json::DOCUMENT_CLOSING)).has_value();
  bool any = false;
  doc::kind::for_each_kind([&]<class K>() {
    if (!next_records_[K::index].root) return;
    if (any) text += doc::json::MAP_CLOSING;
    doc::json::write_map_opening<K>(text);
    around();
    any = true;
  });
  if (any) text += doc::json::MAP_CLOSING;
  text += doc::json::DOCUMENT_CLOSING;
  around();

  next_document_ = bare;
  return text_size_;
}

IoResult<storage::Fragments> Slices::pack() {
  static const storage::Fragment header = std::make_shared<const Bytes>(std::begin(GZIP_HEADER), std::end(GZIP_HEADER));
  storage::Fragments out;
  // The header, the text around the maps and each map's slices, and the
  // closing.
  out.reserve(next_around_.size() + doc::KIND_COUNT + 2);
  out.add(header);
  Segments segments;
  Joined whole;
  auto join = [&whole](std::uint32_t crc, std::uint32_t crc_shift, std::size_t length, bool reads_back) {
    whole.crc = Segments::join_crc_by(whole.crc, crc, crc_shift);
    whole.length += length;
    whole.reads_back &= reads_back;
  };
  auto place_around = [&](std::size_t j) {
    Around& a = next_around_[j];
    if (a.fresh) {
      compress(a.slice, a.text, segments);
      a.fresh = false;
    }
    join(a.slice.crc, a.slice.crc_shift, a.slice.text_size, a.slice.reads_back);
    out.add(a.slice.packed);
  };

  std::size_t j = 0;
  place_around(j++);
  doc::kind::for_each_kind([&]<class K>() {
    const Tree& root = next_records_[K::index].root;
    if (!root) return;
    join(root->joined.crc, root->joined.crc_shift, root->joined.length, root->joined.reads_back);
    out.add(group_of(root));
    place_around(j++);
  });
  if (failed_) {
    IoError failed = std::move(*failed_);
    clear();
    return std::unexpected(std::move(failed));
  }
  Bytes closing;
  Segments::close(closing, whole.crc, whole.length);
  out.add(std::move(closing));

  document_ = std::move(next_document_);
  next_document_.reset();
  std::swap(records_, next_records_);
  for (Map& map : next_records_) map = Map();
  std::swap(around_, next_around_);
  reads_back_ = whole.reads_back;
  return out;
}

void Slices::clear() {
  document_.reset();
  next_document_.reset();
  for (Map& map : records_) map = Map();
  for (Map& map : next_records_) map = Map();
  around_.clear();
  next_around_.clear();
  reads_back_ = false;
  failed_.reset();
  text_.clear();
}

}  // namespace tavrendol::store::revs
