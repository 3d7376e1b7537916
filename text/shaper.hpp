#pragma once
// The text layout over one compiled-in face: shaping with HarfBuzz, placing
// the glyphs of each line, breaking lines into rows, and memoising layouts.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "paint/font.hpp"
#include "paint/text.hpp"
#include "base/borrow_cell.hpp"
#include "text/cache.hpp"
#include "text/metrics.hpp"

namespace tavrendol::text {

// One shaped glyph, in font units.
struct Shape {
  std::uint64_t cluster = 0;  // byte offset of the first char of the glyph's cluster
  float advance = 0.0f;       // horizontal advance
  std::uint16_t glyph = 0;
  friend bool operator==(const Shape&, const Shape&) = default;
};

class Shaper final : public paint::TextLayout {
 public:
  // Opens the face; a face that does not parse is fatal ("embedded font is
  // valid"). The cache starts empty.
  explicit Shaper(paint::FaceIndex face);
  ~Shaper() override;
  Shaper(Shaper&&) noexcept;
  Shaper& operator=(Shaper&&) noexcept;

  paint::FaceIndex typeface() const override { return face_; }
  paint::SharedLayout layout(std::string_view text, const paint::Font& font, float max_width) override;
  // Answered from the cache without touching the layout's count when it is there.
  paint::LayoutSize size(std::string_view text, const paint::Font& font, float max_width) override;

  // Shapes one paragraph with guessed direction, script and language and no
  // features; the shapes come in the shaper's output order.
  std::vector<Shape> shape(std::string_view text) const;
  // The glyph of each shape of the text, in order.
  std::vector<std::uint16_t> glyph_ids(std::string_view text) const;

  const Metrics& metrics() const noexcept { return metrics_; }

 private:
  struct Font;
  paint::FaceIndex face_;
  std::unique_ptr<Font> font_;
  Metrics metrics_;
  base::BorrowCell<LayoutCache> cache_;
};

}  // namespace tavrendol::text
