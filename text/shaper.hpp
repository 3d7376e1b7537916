#pragma once
// The text layout over one compiled-in face: shaping with HarfBuzz, placing
// the glyphs of each line, breaking lines into rows, and memoising layouts
// and shaped lines.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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

// Shaped lines memoised by their text. Shaping reads no font size, so a
// label laid out at a second size (measured in the world, then drawn on
// screen) is only placed again; and it holds more lines than the layout
// cache, so a frame of more labels than that cache keeps re-places its
// labels instead of shaping them again. Bounded without bookkeeping: a put
// that would pass CAPACITY lines or GLYPHS glyphs in all empties the cache
// first; a line of more than GLYPHS glyphs is never kept.
class LineShapes {
 public:
  static constexpr std::size_t CAPACITY = 16384;
  static constexpr std::size_t GLYPHS = std::size_t{1} << 18;

  // The shapes kept for the line, or null; valid until the next `put`.
  const std::vector<Shape>* get(std::string_view line) const;
  // Keeps the shapes of a line not kept yet. Contract: shapes.size() ≤ GLYPHS.
  const std::vector<Shape>& put(std::string_view line, std::vector<Shape> shapes);

  std::size_t size() const noexcept { return map_.size(); }
  std::size_t glyphs() const noexcept { return glyphs_; }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::vector<Shape>, Hash, std::equal_to<>> map_;
  std::size_t glyphs_ = 0;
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
  base::BorrowCell<LineShapes> lines_;
};

}  // namespace tavrendol::text
