#include "text/shaper.hpp"

#include <climits>
#include <utility>

#include "text/hb_font.hpp"
#include "text/place.hpp"
#include "text/rows.hpp"

namespace tavrendol::text::shaper {

struct Shaper::Font {
  hb::FontPtr font;
};

Shaper::Shaper(paint::font::FaceIndex face)
    : face_(face), font_(std::make_unique<Font>(Font{hb::open(face)})), metrics_(metrics::Metrics::of(face)) {}

Shaper::~Shaper() = default;
Shaper::Shaper(Shaper&&) noexcept = default;
Shaper& Shaper::operator=(Shaper&&) noexcept = default;

namespace {

struct BufferRelease {
  void operator()(hb_buffer_t* buffer) const noexcept { hb_buffer_destroy(buffer); }
};

}  // namespace

std::vector<Shape> Shaper::shape(std::string_view text) const {
  std::unique_ptr<hb_buffer_t, BufferRelease> buffer(hb_buffer_create());
  // HarfBuzz takes an int length and would measure a negative one with
  // strlen; it refuses buffers anywhere near this long in any case.
  const int length = text.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(text.size());
  hb_buffer_add_utf8(buffer.get(), text.data(), length, 0, length);
  hb_buffer_set_flags(buffer.get(), static_cast<hb_buffer_flags_t>(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
  hb_buffer_guess_segment_properties(buffer.get());
  // The guess takes the language from the process's locale, which would make
  // a text's glyphs differ between users (a Turkish locale drops the fi
  // ligature); no language is what the content alone gives.
  hb_buffer_set_language(buffer.get(), HB_LANGUAGE_INVALID);
  hb_shape(font_->font.get(), buffer.get(), nullptr, 0);

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
  std::vector<Shape> shapes;
  shapes.reserve(count);
  for (unsigned i = 0; i < count; ++i)
    shapes.push_back(Shape{infos[i].cluster, static_cast<float>(positions[i].x_advance),
                           static_cast<std::uint16_t>(infos[i].codepoint)});
  return shapes;
}

std::vector<std::uint16_t> Shaper::glyph_ids(std::string_view text) const {
  std::vector<Shape> shapes = shape(text);
  std::vector<std::uint16_t> ids;
  ids.reserve(shapes.size());
  for (const Shape& s : shapes) ids.push_back(s.glyph);
  return ids;
}

paint::text::LayoutSize Shaper::size(std::string_view text, const paint::font::Font& font, float max_width) {
  {
    auto cache = cache_.borrow();
    if (const paint::text::Layout* hit = cache->find(text, font, max_width)) return {hit->width, hit->height};
  }
  const paint::text::SharedLayout laid = layout(text, font, max_width);
  return {laid->width, laid->height};
}

paint::text::SharedLayout Shaper::layout(std::string_view text, const paint::font::Font& font, float max_width) {
  {
    auto cache = cache_.borrow();
    if (const paint::text::SharedLayout* hit = cache->get(text, font, max_width)) return *hit;
  }
  std::vector<std::vector<paint::text::Glyph>> lines;
  for (std::size_t start = 0;;) {
    const std::size_t newline = text.find('\n', start);
    const std::string_view line = text.substr(start, newline == std::string_view::npos ? newline : newline - start);
    lines.push_back(place(shape(line), line, metrics_, font));
    if (newline == std::string_view::npos) break;
    start = newline + 1;
  }
  auto layout = std::make_shared<const paint::text::Layout>(rows::rows_of(std::move(lines), metrics_, font, max_width));
  cache_.borrow_mut()->put(text, font, max_width, layout);
  return layout;
}

}  // namespace tavrendol::text::shaper
