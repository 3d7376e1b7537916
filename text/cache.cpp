#include "text/cache.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

namespace tavrendol::text {

std::size_t LayoutCache::Hash::operator()(const KeyView& k) const noexcept {
  std::size_t h = std::hash<std::string_view>{}(k.text);
  std::uint64_t bits = (std::uint64_t{k.size_bits} << 32) | k.width_bits;
  // Odd multiplier mixes the float patterns across the word before folding in.
  return h ^ static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 7);
}

LayoutCache::KeyView LayoutCache::key(std::string_view text, const paint::Font& font, float max_width) noexcept {
  return KeyView{text, std::bit_cast<std::uint32_t>(font.size), std::bit_cast<std::uint32_t>(max_width)};
}

std::size_t LayoutCache::recent_slot(const KeyView& k) noexcept {
  // The length, the first and the last eight bytes and the float patterns:
  // enough to part the few labels of a frame, and no loop over the text.
  std::uint64_t front = 0;
  std::uint64_t back = 0;
  const std::size_t n = k.text.size();
  std::memcpy(&front, k.text.data(), std::min<std::size_t>(n, 8));
  if (n > 8) std::memcpy(&back, k.text.data() + n - std::min<std::size_t>(n - 8, 8), std::min<std::size_t>(n - 8, 8));
  std::uint64_t h = n ^ (std::uint64_t{k.size_bits} << 32) ^ k.width_bits;
  h = (h ^ front) * 0x9E3779B97F4A7C15ull;
  h = (h ^ back) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h >> 58) % RECENT_SLOTS;
}

const paint::SharedLayout* LayoutCache::get(std::string_view text, const paint::Font& font,
                                                  float max_width) const {
  const KeyView k = key(text, font, max_width);
  Recent& recent = recent_[recent_slot(k)];
  if (recent.key != nullptr && Equal{}(*recent.key, k)) return recent.layout;
  auto it = map_.find(k);
  if (it == map_.end()) return nullptr;
  recent = Recent{&it->first, &it->second};
  return &it->second;
}

void LayoutCache::put(std::string_view text, const paint::Font& font, float max_width,
                      paint::SharedLayout layout) {
  recent_.fill(Recent{});
  if (map_.size() >= CAPACITY) map_.clear();
  KeyView k = key(text, font, max_width);
  auto it = map_.find(k);
  if (it != map_.end()) {
    it->second = std::move(layout);
    return;
  }
  map_.emplace(Key{std::string(text), k.size_bits, k.width_bits}, std::move(layout));
}

}  // namespace tavrendol::text
