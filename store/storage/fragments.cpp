/*
 * Implements the fragment list. Each part records its byte size, and a group is itself a nested
 * list. Byte-range work walks the parts by running offset and enters a group only where the range
 * falls inside it. visit underlies both copy and equality. read hands back a pointer into one
 * fragment when it can and otherwise copies. alike walks two lists together with Walk and opens
 * only the groups that differ. operator== then uses the stretches alike reports to skip parts the
 * two lists share.
 */
#include "store/storage/fragments.hpp"

#include <algorithm>
#include <cstring>

namespace tavrendol::store::storage {

Fragments::Fragments(std::span<const std::uint8_t> bytes) { add(Bytes(bytes.begin(), bytes.end())); }

Fragments::Fragments(Bytes bytes) { add(std::move(bytes)); }

void Fragments::add(Fragment fragment) {
  // Empty fragments and groups are dropped, so no part ever has size zero.
  if (!fragment || fragment->empty()) return;
  const std::size_t size = fragment->size();
  size_ += size;
  parts_.push_back(Part{std::move(fragment), nullptr, size});
}

void Fragments::add(Group group) {
  if (!group || group->empty()) return;
  const std::size_t size = group->size();
  size_ += size;
  parts_.push_back(Part{nullptr, std::move(group), size});
}

Bytes Fragments::joined() const {
  Bytes out;
  out.reserve(size_);
  each([&out](std::span<const std::uint8_t> p) { out.insert(out.end(), p.begin(), p.end()); });
  return out;
}

template <class F>
void Fragments::visit(std::size_t from, std::size_t to, F&& f) const {
  // at is the offset where the current part starts, and offsets handed to a group are made
  // relative to it. For example, with parts of 4 and 6 bytes and the range [2,7), the first part
  // gives its bytes [2,4) and the second its local bytes [0,3).
  std::size_t at = 0;
  for (const Part& p : parts_) {
    if (at >= to) return;
    const std::size_t end = at + p.size;
    if (end > from) {
      const std::size_t a = std::max(from, at);
      const std::size_t b = std::min(to, end);
      if (p.group) {
        p.group->visit(a - at, b - at, f);
      } else {
        f(std::span<const std::uint8_t>(p.bytes->data() + (a - at), b - a));
      }
    }
    at = end;
  }
}

void Fragments::copy(std::size_t from, std::size_t to, std::uint8_t* out) const {
  visit(from, to, [&out](std::span<const std::uint8_t> piece) {
    std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
  });
}

const std::uint8_t* Fragments::read(std::size_t at, std::size_t n, std::uint8_t* room) const {
  // The fragment holding the first byte, found group by group.
  const Fragments* file = this;
  std::size_t base = 0;
  // Whole parts before at are skipped. On reaching a group, the search restarts inside it with
  // base unchanged, since the group's bytes begin at base.
  for (std::size_t k = 0; k < file->parts_.size();) {
    const Part& p = file->parts_[k];
    if (at >= base + p.size) {
      base += p.size;
      ++k;
    } else if (p.group) {
      file = p.group.get();
      k = 0;
    } else {
      // A range that runs past this fragment's end cannot be returned in place, so the loop falls
      // through to copying into room.
      if (at + n <= base + p.size) return p.bytes->data() + (at - base);
      break;
    }
  }
  copy(at, at + n, room);
  return room;
}

// Walks a file's parts in order, opening a group only when asked to.
class Fragments::Walk {
 public:
  explicit Walk(const Fragments& file) {
    path_.push_back(Level{&file, 0});
    // settle() also finishes at once on a file with no parts, so done() is true immediately.
    settle();
  }
  bool done() const noexcept { return path_.empty(); }
  const Part& part() const noexcept { return path_.back().file->parts_[path_.back().k]; }
  std::size_t start() const noexcept { return at_; }
  std::size_t end() const noexcept { return at_ + part().size; }
  // Past the part, group and all.
  void next() {
    // On a group this skips its whole size without entering it.
    at_ += part().size;
    ++path_.back().k;
    settle();
  }
  // Into the group, at its first part.
  void open() {
    // at_ stays put because the group's first part starts where the group does.
    path_.push_back(Level{part().group.get(), 0});
    settle();
  }

 private:
  struct Level {
    const Fragments* file;
    std::size_t k;
  };
  // Out of every group walked to its end.
  void settle() {
    // A level whose index has passed its last part is finished. It is popped, and the parent steps
    // past the group it was walking.
    while (!path_.empty() && path_.back().k == path_.back().file->parts_.size()) {
      path_.pop_back();
      if (!path_.empty()) ++path_.back().k;
    }
  }
  std::vector<Level> path_;
  std::size_t at_ = 0;
};

void Fragments::alike(const Fragments& a, const Fragments& b, std::size_t limit, Stretches& out) {
  out.clear();
  Walk x(a);
  Walk y(b);
  // The loop stops once either walk ends, or once the later of the two current parts starts at or
  // past limit.
  while (!x.done() && !y.done() && std::max(x.start(), y.start()) < limit) {
    if (x.end() <= y.start()) {
      x.next();
      continue;
    }
    if (y.end() <= x.start()) {
      y.next();
      continue;
    }
    // The parts overlap. One that starts before the other's holds nothing at
    // the other's place but inside it.
    if (x.start() != y.start()) {
      Walk& early = x.start() < y.start() ? x : y;
      if (early.part().group) {
        early.open();
      } else {
        early.next();
      }
      continue;
    }
    if (x.part().identity() == y.part().identity()) {
      // The same pointer means the same bytes. A stretch that begins where the last one ends
      // extends it, so [0,4) followed by a match at [4,9) becomes [0,9).
      if (!out.empty() && out.back().second == x.start()) {
        out.back().second = x.end();
      } else {
        out.emplace_back(x.start(), x.end());
      }
      x.next();
      y.next();
      continue;
    }
    // Different parts at one place: the longer one, where it is a group, may
    // hold the other; a fragment holds nothing alike at its place.
    const std::size_t x_end = x.end();
    const std::size_t y_end = y.end();
    const bool open_x = x.part().group && x_end >= y_end;
    const bool open_y = y.part().group && y_end >= x_end;
    if (open_x || open_y) {
      if (open_x) x.open();
      if (open_y) y.open();
      continue;
    }
    // Neither part can hold the other, so the loop steps past whichever ends first, or past both
    // when they end together.
    if (x_end <= y_end) x.next();
    if (y_end <= x_end) y.next();
  }
}

bool operator==(const Fragments& a, const Fragments& b) {
  if (a.size_ != b.size_) return false;
  Fragments::Stretches same;
  Fragments::alike(a, b, a.size_, same);
  // The bytes between the stretches held alike, compared where they lie.
  std::size_t from = 0;
  // A zero-length stretch at the end makes the loop also compare the tail after the last shared
  // stretch.
  same.emplace_back(a.size_, a.size_);
  for (const auto& [start, end] : same) {
    bool equal = true;
    std::size_t at = from;
    // In each gap, a's pieces are matched against b's at the same offsets. b may cut the gap
    // differently, so each piece of a is used up by however many b pieces cover it.
    a.visit(from, start, [&](std::span<const std::uint8_t> piece) {
      if (!equal) return;
      const std::size_t n = piece.size();
      b.visit(at, at + n, [&](std::span<const std::uint8_t> other) {
        equal = equal && std::equal(other.begin(), other.end(), piece.begin());
        piece = piece.subspan(other.size());
      });
      at += n;
    });
    if (!equal) return false;
    from = end;
  }
  return true;
}

bool operator==(const Fragments& a, std::span<const std::uint8_t> b) {
  if (a.size_ != b.size()) return false;
  std::size_t at = 0;
  bool equal = true;
  a.each([&](std::span<const std::uint8_t> p) {
    // After the first mismatch, the walk only advances at and compares nothing more.
    if (equal) equal = std::equal(p.begin(), p.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    at += p.size();
  });
  return equal;
}

}  // namespace tavrendol::store::storage
