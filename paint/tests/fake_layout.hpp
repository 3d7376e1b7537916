#pragma once
// A text layout with round numbers for tests: every char advances half the
// font size, every row is 1.25 font sizes high, and rows wrap greedily
// between chars.

#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/utf8.hpp"
#include "paint/record.hpp"
#include "paint/text.hpp"
#include "paint/theme.hpp"

namespace tavrendol::paint::testing {

class FakeLayout final : public paint::TextLayout {
 public:
  struct Call {
    float size;
    float max_width;
  };

  paint::FaceIndex typeface() const override { return paint::FaceIndex::Roboto; }

  paint::SharedLayout layout(std::string_view s, const paint::Font& font, float max_width) override {
    calls.push_back({font.size, max_width});
    float advance = font.size / 2.0f;
    float line = font.size * 1.25f;
    paint::Layout out;
    paint::Row row;
    auto end_row = [&](bool hard) {
      row.y = static_cast<float>(out.rows.size()) * line;
      row.height = line;
      row.hard_break = hard;
      float w = row.glyphs.empty() ? 0.0f : row.glyphs.back().x + row.glyphs.back().advance;
      if (w > out.width) out.width = w;
      out.height += line;
      out.rows.push_back(std::move(row));
      row = paint::Row{};
    };
    base::for_each_char(s, [&](char32_t ch, std::size_t) {
      if (ch == U'\n') {
        end_row(true);
        return;
      }
      float x = row.glyphs.empty() ? 0.0f : row.glyphs.back().x + row.glyphs.back().advance;
      if (!row.glyphs.empty() && !(x + advance <= max_width)) {
        end_row(false);
        x = 0.0f;
      }
      row.glyphs.push_back(paint::Glyph{ch, std::uint16_t{1}, x, line * 0.8f, advance, line * 0.8f});
    });
    end_row(false);
    return std::make_shared<const paint::Layout>(std::move(out));
  }

  std::vector<Call> calls;
};

// A recording over the layout that maps world units to the screen one to one,
// in the default palette, with no viewport; it knows where the pointer is
// when given.
inline paint::Recording one_to_one_recording(paint::TextLayout& layout,
                                              std::optional<geom::Pos2> pointer = std::nullopt) {
  return paint::Recording{layout,
                           paint::Vantage{{0.0f, 0.0f}, 1.0f},
                           geom::Pos2{0.0f, 0.0f},
                           paint::default_palette(),
                           paint::Tick{},
                           std::make_shared<paint::Cell<paint::Easing>>(),
                           pointer};
}

}  // namespace tavrendol::paint::testing
