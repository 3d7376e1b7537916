#pragma once
// Layouts memoised per (text, font size, maximum width): every frame lays the
// same labels out again. In front of the map sit the last answers in a few
// slots picked by a cheap hash: a frame of a large diagram asks for the same
// handful of labels thousands of times, and hashing the whole text and
// hopping to the map's node cost more than drawing it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "paint/font.hpp"
#include "paint/text.hpp"

namespace tavrendol::text {

class LayoutCache {
 public:
  // Bounds memory without bookkeeping: reaching this many entries empties the
  // cache before the next one is stored.
  static constexpr std::size_t CAPACITY = 4096;

  // The layout stored for the key, or null; valid until the next `put`. The
  // family is not part of the key; size and width are compared by bit
  // pattern, so 0.0 and -0.0 differ and a NaN width matches only the very
  // same NaN.
  const paint::SharedLayout* get(std::string_view text, const paint::Font& font,
                                       float max_width) const;
  // The same, as the layout itself.
  const paint::Layout* find(std::string_view text, const paint::Font& font, float max_width) const {
    const paint::SharedLayout* hit = get(text, font, max_width);
    return hit != nullptr ? hit->get() : nullptr;
  }
  void put(std::string_view text, const paint::Font& font, float max_width, paint::SharedLayout layout);

  std::size_t size() const noexcept { return map_.size(); }

 private:
  struct Key {
    std::string text;
    std::uint32_t size_bits;
    std::uint32_t width_bits;
  };
  struct KeyView {
    std::string_view text;
    std::uint32_t size_bits;
    std::uint32_t width_bits;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(const KeyView& k) const noexcept;
    std::size_t operator()(const Key& k) const noexcept { return (*this)(KeyView{k.text, k.size_bits, k.width_bits}); }
  };
  struct Equal {
    using is_transparent = void;
    static KeyView view(const Key& k) noexcept { return {k.text, k.size_bits, k.width_bits}; }
    static KeyView view(const KeyView& k) noexcept { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const noexcept {
      KeyView x = view(a), y = view(b);
      return x.size_bits == y.size_bits && x.width_bits == y.width_bits && x.text == y.text;
    }
  };
  static KeyView key(std::string_view text, const paint::Font& font, float max_width) noexcept;
  // The slot of the recent answers a key may sit in.
  static std::size_t recent_slot(const KeyView& k) noexcept;
  // An answer the map gave, pointing into its node, which stays where it is
  // until the map is emptied; every put forgets them all.
  struct Recent {
    const Key* key = nullptr;
    const paint::SharedLayout* layout = nullptr;
  };
  static constexpr std::size_t RECENT_SLOTS = 64;

  std::unordered_map<Key, paint::SharedLayout, Hash, Equal> map_;
  mutable std::array<Recent, RECENT_SLOTS> recent_{};
};

}  // namespace tavrendol::text
