#include "store/storage/fragments.hpp"

#include <algorithm>

namespace tavrendol::store::storage {

Fragments::Fragments(std::span<const std::uint8_t> bytes) { add(Bytes(bytes.begin(), bytes.end())); }

Fragments::Fragments(Bytes bytes) { add(std::move(bytes)); }

void Fragments::add(Fragment fragment) {
  if (!fragment || fragment->empty()) return;
  size_ += fragment->size();
  fragments_.push_back(std::move(fragment));
}

Bytes Fragments::joined() const {
  Bytes out;
  out.reserve(size_);
  for (const Fragment& p : fragments_) out.insert(out.end(), p->begin(), p->end());
  return out;
}

namespace {

// Walks two runs of fragments side by side, comparing what they do not share.
bool same_bytes(std::span<const Fragment> a, std::span<const Fragment> b) {
  std::size_t i = 0, j = 0;    // fragments
  std::size_t ai = 0, bj = 0;  // offsets within them
  while (i < a.size() && j < b.size()) {
    if (ai == 0 && bj == 0 && a[i] == b[j]) {
      ++i;
      ++j;
      continue;
    }
    const Bytes& x = *a[i];
    const Bytes& y = *b[j];
    const std::size_t n = std::min(x.size() - ai, y.size() - bj);
    if (!std::equal(x.begin() + static_cast<std::ptrdiff_t>(ai), x.begin() + static_cast<std::ptrdiff_t>(ai + n),
                    y.begin() + static_cast<std::ptrdiff_t>(bj)))
      return false;
    ai += n;
    bj += n;
    if (ai == x.size()) {
      ++i;
      ai = 0;
    }
    if (bj == y.size()) {
      ++j;
      bj = 0;
    }
  }
  return i == a.size() && j == b.size();
}

}  // namespace

bool operator==(const Fragments& a, const Fragments& b) {
  return a.size_ == b.size_ && same_bytes(a.fragments_, b.fragments_);
}

bool operator==(const Fragments& a, std::span<const std::uint8_t> b) {
  if (a.size_ != b.size()) return false;
  std::size_t at = 0;
  for (const Fragment& p : a.fragments_) {
    if (!std::equal(p->begin(), p->end(), b.begin() + static_cast<std::ptrdiff_t>(at))) return false;
    at += p->size();
  }
  return true;
}

}  // namespace tavrendol::store::storage
