#include "text/cache.hpp"

#include <bit>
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

const paint::SharedLayout* LayoutCache::get(std::string_view text, const paint::Font& font,
                                                  float max_width) const {
  auto it = map_.find(key(text, font, max_width));
  return it == map_.end() ? nullptr : &it->second;
}

void LayoutCache::put(std::string_view text, const paint::Font& font, float max_width,
                      paint::SharedLayout layout) {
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
