#include "text/shaper.hpp"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "base/utf8.hpp"

#include "text/hb_font.hpp"
#include "text/place.hpp"
#include "text/rows.hpp"

namespace tavrendol::text {

struct Shaper::Font {
  FontPtr font;
};

Shaper::Shaper(paint::FaceIndex face)
    : face_(face), font_(std::make_unique<Font>(Font{text::open(face)})), metrics_(Metrics::of(face)) {}

Shaper::~Shaper() = default;
Shaper::Shaper(Shaper&&) noexcept = default;
Shaper& Shaper::operator=(Shaper&&) noexcept = default;

namespace {

struct BufferRelease {
  void operator()(hb_buffer_t* buffer) const noexcept { hb_buffer_destroy(buffer); }
};

// The most marks in a row that one shaping call is given. HarfBuzz spends
// time on each mark in proportion to the marks before it in its cluster, so
// a title of one letter and fifty thousand accents took seconds; Unicode's
// stream-safe format bounds such runs at 30 as well. Longer runs are shaped
// in pieces of at most this many marks; no font stacks so many anyway.
constexpr std::size_t MOST_MARKS = 30;

// Whether the char continues the cluster before it: a mark, a char that
// combines with a non-zero class, or a joiner.
bool extends(hb_unicode_funcs_t* unicode, char32_t ch) {
  if (ch == U'\u200C' || ch == U'\u200D') return true;
  switch (hb_unicode_general_category(unicode, ch)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      return hb_unicode_combining_class(unicode, ch) != HB_UNICODE_COMBINING_CLASS_NOT_REORDERED;
  }
}

// Where the text is cut for shaping: before every char that would make a run
// of more than MOST_MARKS marks. None for almost every text, and never for
// plain ASCII, which has no marks.
std::vector<std::size_t> cuts_of(std::string_view text) {
  std::vector<std::size_t> cuts;
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80u; }))
    return cuts;
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::size_t run = 0;
  for (std::size_t at = 0; at < text.size();) {
    const base::Decoded d = base::decode(text, at);
    if (!extends(unicode, d.ch)) {
      run = 0;
    } else if (++run > MOST_MARKS) {
      cuts.push_back(at);
      run = 1;
    }
    at += d.length;
  }
  return cuts;
}

void append_shapes(hb_buffer_t* buffer, std::vector<Shape>& shapes) {
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  shapes.reserve(shapes.size() + count);
  for (unsigned i = 0; i < count; ++i)
    shapes.push_back(Shape{infos[i].cluster, static_cast<float>(positions[i].x_advance),
                           static_cast<std::uint16_t>(infos[i].codepoint)});
}

}  // namespace

std::vector<Shape> Shaper::shape(std::string_view text) const {
  std::unique_ptr<hb_buffer_t, BufferRelease> buffer(hb_buffer_create());
  // HarfBuzz takes an int length and would measure a negative one with
  // strlen; it refuses buffers anywhere near this long in any case.
  const int length = text.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(text.size());
  hb_buffer_add_utf8(buffer.get(), text.data(), length, 0, length);
  hb_buffer_guess_segment_properties(buffer.get());
  // The guess takes the language from the process's locale, which would make
  // a text's glyphs differ between users (a Turkish locale drops the fi
  // ligature); no language is what the content alone gives.
  hb_buffer_set_language(buffer.get(), HB_LANGUAGE_INVALID);

  std::vector<Shape> shapes;
  const std::vector<std::size_t> cuts = cuts_of(text.substr(0, static_cast<std::size_t>(length)));
  if (cuts.empty()) {
    hb_buffer_set_flags(buffer.get(), static_cast<hb_buffer_flags_t>(HB_BUFFER_FLAG_BOT | HB_BUFFER_FLAG_EOT));
    hb_shape(font_->font.get(), buffer.get(), nullptr, 0);
    append_shapes(buffer.get(), shapes);
    return shapes;
  }

  // Piece by piece, with the properties guessed for the whole text and the
  // chars around each piece as its context, so that a piece shapes as it
  // would inside the whole. Clusters stay offsets into the whole text. A
  // backward text comes out in visual order, its last piece first.
  hb_segment_properties_t properties;
  hb_buffer_get_segment_properties(buffer.get(), &properties);
  const bool backward = HB_DIRECTION_IS_BACKWARD(properties.direction);
  const std::size_t pieces = cuts.size() + 1;
  for (std::size_t n = 0; n < pieces; ++n) {
    const std::size_t piece = backward ? pieces - 1 - n : n;
    const std::size_t from = piece == 0 ? 0 : cuts[piece - 1];
    const std::size_t to = piece == cuts.size() ? static_cast<std::size_t>(length) : cuts[piece];
    unsigned flags = HB_BUFFER_FLAG_DEFAULT;
    if (piece == 0) flags |= HB_BUFFER_FLAG_BOT;
    if (piece == cuts.size()) flags |= HB_BUFFER_FLAG_EOT;
    hb_buffer_clear_contents(buffer.get());
    hb_buffer_add_utf8(buffer.get(), text.data(), length, static_cast<unsigned>(from), static_cast<int>(to - from));
    hb_buffer_set_segment_properties(buffer.get(), &properties);
    hb_buffer_set_flags(buffer.get(), static_cast<hb_buffer_flags_t>(flags));
    hb_shape(font_->font.get(), buffer.get(), nullptr, 0);
    append_shapes(buffer.get(), shapes);
  }
  return shapes;
}

const std::vector<Shape>* LineShapes::get(std::string_view line) const {
  const auto it = map_.find(line);
  return it == map_.end() ? nullptr : &it->second;
}

const std::vector<Shape>& LineShapes::put(std::string_view line, std::vector<Shape> shapes) {
  if (map_.size() >= CAPACITY || glyphs_ + shapes.size() > GLYPHS) {
    map_.clear();
    glyphs_ = 0;
  }
  // Buckets for every line it may hold, once: filling it never rehashes.
  if (map_.bucket_count() < CAPACITY) map_.reserve(CAPACITY);
  glyphs_ += shapes.size();
  return map_.emplace(std::string(line), std::move(shapes)).first->second;
}

std::vector<std::uint16_t> Shaper::glyph_ids(std::string_view text) const {
  std::vector<Shape> shapes = shape(text);
  std::vector<std::uint16_t> ids;
  ids.reserve(shapes.size());
  for (const Shape& s : shapes) ids.push_back(s.glyph);
  return ids;
}

paint::LayoutSize Shaper::size(std::string_view text, const paint::Font& font, float max_width) {
  std::string elided;
  text = paint::laid_out_view(text, elided);
  {
    auto cache = cache_.borrow();
    if (const paint::Layout* hit = cache->find(text, font, max_width)) return {hit->width, hit->height};
  }
  const paint::SharedLayout laid = layout(text, font, max_width);
  return {laid->width, laid->height};
}

paint::SharedLayout Shaper::layout(std::string_view text, const paint::Font& font, float max_width) {
  // Keyed by what is laid out: texts that differ only past the cut share it.
  std::string elided;
  text = paint::laid_out_view(text, elided);
  {
    auto cache = cache_.borrow();
    if (const paint::SharedLayout* hit = cache->get(text, font, max_width)) return *hit;
  }
  std::vector<std::vector<paint::Glyph>> lines;
  {
    auto shaped = lines_.borrow_mut();
    for (std::size_t start = 0;;) {
      const std::size_t newline = text.find('\n', start);
      const std::string_view line = text.substr(start, newline == std::string_view::npos ? newline : newline - start);
      std::vector<Shape> fresh;
      const std::vector<Shape>* shapes = shaped->get(line);
      if (shapes == nullptr) {
        fresh = shape(line);
        shapes = &fresh;
        if (fresh.size() <= LineShapes::GLYPHS) shapes = &shaped->put(line, std::move(fresh));
      }
      lines.push_back(place(*shapes, line, metrics_, font));
      if (newline == std::string_view::npos) break;
      start = newline + 1;
    }
  }
  auto layout = std::make_shared<const paint::Layout>(text::rows_of(std::move(lines), metrics_, font, max_width));
  cache_.borrow_mut()->put(text, font, max_width, layout);
  return layout;
}

}  // namespace tavrendol::text
