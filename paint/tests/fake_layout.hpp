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

class FakeLayout final : public text::TextLayout {
 public:
  struct Call {
    float size;
    float max_width;
  };

  font::FaceIndex typeface() const override { return font::FaceIndex::Roboto; }

  text::SharedLayout layout(std::string_view s, const font::Font& font, float max_width) override {
    calls.push_back({font.size, max_width});
    float advance = font.size / 2.0f;
    float line = font.size * 1.25f;
    text::Layout out;
    text::Row row;
    auto end_row = [&](bool hard) {
      row.y = static_cast<float>(out.rows.size()) * line;
      row.height = line;
      row.hard_break = hard;
      float w = row.glyphs.empty() ? 0.0f : row.glyphs.back().x + row.glyphs.back().advance;
      if (w > out.width) out.width = w;
      out.height += line;
      out.rows.push_back(std::move(row));
      row = text::Row{};
    };
    base::utf8::for_each_char(s, [&](char32_t ch, std::size_t) {
      if (ch == U'\n') {
        end_row(true);
        return;
      }
      float x = row.glyphs.empty() ? 0.0f : row.glyphs.back().x + row.glyphs.back().advance;
      if (!row.glyphs.empty() && !(x + advance <= max_width)) {
        end_row(false);
        x = 0.0f;
      }
      row.glyphs.push_back(text::Glyph{ch, std::uint16_t{1}, x, line * 0.8f, advance, line * 0.8f});
    });
    end_row(false);
    return std::make_shared<const text::Layout>(std::move(out));
  }

  std::vector<Call> calls;
};

// A recording over the layout that maps world units to the screen one to one,
// in the default palette, with no viewport; it knows where the pointer is
// when given.
inline record::Recording one_to_one_recording(text::TextLayout& layout,
                                              std::optional<geom::Pos2> pointer = std::nullopt) {
  return record::Recording{layout,
                           vantage::Vantage{{0.0f, 0.0f}, 1.0f},
                           geom::Pos2{0.0f, 0.0f},
                           theme::default_palette(),
                           easing::Tick{},
                           std::make_shared<cell::Cell<easing::Easing>>(),
                           pointer};
}

}  // namespace tavrendol::paint::testing
