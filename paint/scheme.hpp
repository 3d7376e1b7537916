#pragma once
// The six built-in colour schemes, each in a light and a dark variant.

#include <cstdint>
#include <optional>

#include "paint/palette.hpp"

namespace tavrendol::paint {

class Scheme {
 public:
  static constexpr int COUNT = 6;

  // The scheme with this index (0 to 5), or nothing for any other number.
  static std::optional<Scheme> of(int index) noexcept;
  int index() const noexcept { return index_; }

  // The variant chosen by `dark`; the palette's dark flag is `dark`.
  Palette palette(bool dark) const noexcept;

  friend bool operator==(const Scheme&, const Scheme&) = default;

 private:
  explicit Scheme(std::uint8_t index) noexcept : index_(index) {}
  std::uint8_t index_;
};

}  // namespace tavrendol::paint
