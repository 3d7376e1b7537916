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
  slice.fresh = false;
  // The segment is kept for as long as the slice stays unchanged.
  if (segment.capacity() - segment.size() > segment.size() / 4) segment.shrink_to_fit();
  slice.packed = std::make_shared<const Bytes>(std::move(segment));
}

template <class K>
void Slices::serialize_kind(const Document& bare, bool reading_back, Segments& segments, std::vector<Slice>& out) {
  const doc::kind::Map<K>& map = bare.records<K>();
  std::vector<Slice> none;
  // The kept slices are taken, not copied: packing makes the slices written
  // here the kept ones, and a failure forgets them all.
  std::vector<Slice>& kept = document_ ? records_[K::index] : none;
  out.clear();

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
    if (changed.empty()) {
      // Nothing of the map differs: its slices are the kept ones as they are.
      out.swap(kept);
      for (const Slice& slice : out) text_size_ += slice.text_size;
      return;
    }
  } else {
    map.for_each([&](doc::Id<K> id, const auto&) { note(id.value); });
  }
  out.reserve(kept.size() + 1);

  // A slice is written after the opening it is read back in, so that
  // reading it back takes no copy; the slice's own text starts at the
  // opening's last byte (its '{' turned into the comma that follows other
  // slices) or right after it. Made when a first slice is written: an edit
  // leaves most maps whole.
  std::string opening;
  bool any = false;
  std::size_t k = 0;
  std::size_t c = 0;
  while (k < kept.size() || c < changed.size()) {
    std::uint32_t range = 0;
    if (c == changed.size() || (k < kept.size() && kept[k].range < changed[c])) {
      // Unchanged, and still as the map's first slice or not: kept whole.
      if (kept[k].after_others == any) {
        Slice& slice = out.emplace_back(std::move(kept[k]));
        slice.fresh = false;
        text_size_ += slice.text_size;
        any = true;
        ++k;
        continue;
      }
      range = kept[k++].range;
    } else {
      range = changed[c++];
      if (k < kept.size() && kept[k].range == range) ++k;
    }
    if (opening.empty()) opening = entries_opening<K>(bare.version());
    text_.assign(opening);
    const std::uint64_t from = std::uint64_t{range} * SLICE_IDS;
    if (doc::json::write_entries<K>(text_, map, static_cast<std::uint32_t>(from), from + SLICE_IDS, false) == 0)
      continue;  // every record of the range left
    const std::size_t entries_end = text_.size();
    Slice slice;
    slice.range = range;
    slice.after_others = any;
    slice.fresh = true;
    if (reading_back) {
      text_ += doc::json::MAP_CLOSING;
      text_ += doc::json::DOCUMENT_CLOSING;
      slice.reads_back = doc::json::check_document(text_).has_value();
    } else {
      slice.reads_back = false;
    }
    const std::size_t start = any ? opening.size() - 1 : opening.size();
    if (any) text_[start] = ',';
    const std::string_view text = std::string_view(text_).substr(start, entries_end - start);
    slice.text_size = text.size();
    compress(slice, text, segments);
    out.push_back(std::move(slice));
    text_size_ += slice.text_size;
    any = true;
  }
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
      a.slice.fresh = false;
    } else {
      a.text = text;
      a.slice.fresh = true;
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
    if (next_records_[K::index].empty()) return;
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

std::pair<std::uint32_t, std::size_t> Slices::join_runs(const std::vector<const Slice*>& placed) {
  const std::size_t count = (placed.size() + CRC_RUN - 1) / CRC_RUN;
  if (runs_.size() > count) runs_.resize(count);
  std::uint32_t crc = 0;
  std::size_t length = 0;
  for (std::size_t r = 0; r < count; ++r) {
    const std::size_t from = r * CRC_RUN;
    const std::size_t to = std::min(from + CRC_RUN, placed.size());
    // A segment is immutable and the run holds on to it, so one at the same
    // address is the same slice's text.
    const bool kept = r < runs_.size() && runs_[r].segments.size() == to - from &&
                      std::equal(runs_[r].segments.begin(), runs_[r].segments.end(), placed.begin() + from,
                                 [](const storage::Fragment& f, const Slice* p) { return f == p->packed; });
    if (!kept) {
      Run run;
      run.segments.reserve(to - from);
      for (std::size_t k = from; k < to; ++k) {
        const Slice& p = *placed[k];
        run.segments.push_back(p.packed);
        run.crc = Segments::join_crc_by(run.crc, p.crc, p.crc_shift);
        run.length += p.text_size;
      }
      run.crc_shift = Segments::crc_shift(run.length);
      if (r < runs_.size()) {
        runs_[r] = std::move(run);
      } else {
        runs_.push_back(std::move(run));
      }
    }
    crc = Segments::join_crc_by(crc, runs_[r].crc, runs_[r].crc_shift);
    length += runs_[r].length;
  }
  return {crc, length};
}

IoResult<storage::Fragments> Slices::pack() {
  static const storage::Fragment header = std::make_shared<const Bytes>(std::begin(GZIP_HEADER), std::end(GZIP_HEADER));
  const std::size_t slices = next_around_.size() + [&] {
    std::size_t n = 0;
    for (const auto& r : next_records_) n += r.size();
    return n;
  }();
  storage::Fragments out;
  // The header, every slice and the closing.
  out.reserve(slices + 2);
  out.add(header);
  Segments segments;
  std::vector<const Slice*> placed;
  placed.reserve(slices);
  bool reads_back = true;
  auto place = [&](const Slice& p) {
    if (failed_) return;
    out.add(p.packed);
    reads_back &= p.reads_back;
    placed.push_back(&p);
  };
  auto place_around = [&](std::size_t j) {
    Around& a = next_around_[j];
    if (a.slice.fresh) compress(a.slice, a.text, segments);
    place(a.slice);
  };

  std::size_t j = 0;
  place_around(j++);
  doc::kind::for_each_kind([&]<class K>() {
    const std::vector<Slice>& slices = next_records_[K::index];
    if (slices.empty()) return;
    for (const Slice& p : slices) place(p);
    place_around(j++);
  });
  if (failed_) {
    IoError failed = std::move(*failed_);
    clear();
    return std::unexpected(std::move(failed));
  }
  const auto [crc, length] = join_runs(placed);
  Bytes closing;
  Segments::close(closing, crc, length);
  out.add(std::move(closing));

  document_ = std::move(next_document_);
  next_document_.reset();
  std::swap(records_, next_records_);
  std::swap(around_, next_around_);
  reads_back_ = reads_back;
  return out;
}

void Slices::clear() {
  document_.reset();
  next_document_.reset();
  for (auto& r : records_) r.clear();
  for (auto& r : next_records_) r.clear();
  around_.clear();
  next_around_.clear();
  runs_.clear();
  reads_back_ = false;
  failed_.reset();
  text_.clear();
}

}  // namespace tavrendol::store::revs
