#pragma once
// Glyph outlines of a compiled-in face, for writing text as paths.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "paint/font.hpp"
#include "base/borrow_cell.hpp"
#include "text/metrics.hpp"

namespace tavrendol::text {

// Path commands in font units, y pointing up as the font defines it.
struct Move {
  float x = 0.0f, y = 0.0f;
  friend bool operator==(const Move&, const Move&) = default;
};
struct Line {
  float x = 0.0f, y = 0.0f;
  friend bool operator==(const Line&, const Line&) = default;
};
struct Quad {
  float x1 = 0.0f, y1 = 0.0f;  // control
  float x = 0.0f, y = 0.0f;
  friend bool operator==(const Quad&, const Quad&) = default;
};
struct Curve {
  float x1 = 0.0f, y1 = 0.0f;  // first control
  float x2 = 0.0f, y2 = 0.0f;  // second control
  float x = 0.0f, y = 0.0f;
  friend bool operator==(const Curve&, const Curve&) = default;
};
struct Close {
  friend bool operator==(const Close&, const Close&) = default;
};
using PathCmd = std::variant<Move, Line, Quad, Curve, Close>;
using Path = std::vector<PathCmd>;

// Receives an outline from the font reader, one command per call, in the
// order of the calls.
struct Trace {
  Path commands;
  void move_to(float x, float y) { commands.push_back(Move{x, y}); }
  void line_to(float x, float y) { commands.push_back(Line{x, y}); }
  void quad_to(float x1, float y1, float x, float y) { commands.push_back(Quad{x1, y1, x, y}); }
  void curve_to(float x1, float y1, float x2, float y2, float x, float y) {
    commands.push_back(Curve{x1, y1, x2, y2, x, y});
  }
  void close() { commands.push_back(Close{}); }
};

class Outlines {
 public:
  // Opens the face; a face that does not parse is fatal ("embedded font is
  // valid").
  explicit Outlines(paint::FaceIndex face);
  ~Outlines();
  Outlines(Outlines&&) noexcept;
  Outlines& operator=(Outlines&&) noexcept;

  // The glyph of a char through the face's character map, if it has one.
  std::optional<std::uint16_t> glyph_index(char32_t ch) const;
  // The glyph's outline, traced once and shared afterwards. A glyph without
  // an outline, or an id beyond the face, has whatever the reader traced:
  // usually nothing.
  std::shared_ptr<const Path> outline(std::uint16_t glyph) const;
  // The same outline traced afresh and not kept: for a caller that reads
  // every glyph of the face once.
  Path trace(std::uint16_t glyph) const;

  const Metrics& metrics() const noexcept { return metrics_; }
  // How many glyphs the face holds: identifiers 0 to one less than that.
  std::size_t glyph_count() const;

 private:
  struct Font;
  std::unique_ptr<Font> font_;
  Metrics metrics_;
  mutable base::BorrowCell<std::unordered_map<std::uint16_t, std::shared_ptr<const Path>>> cache_;
};

}  // namespace tavrendol::text
