/*
 * Opens a compiled-in face once and keeps three HarfBuzz handles behind one pointer: the font, its
 * 'cmap' table as a blob, and draw callbacks that forward each outline command into the Trace
 * passed as draw data. glyph_index reads the kept table through the bounds-checked cmap reader.
 * trace asks HarfBuzz for one glyph's shape and returns the recorded commands, and outline
 * memoizes that per glyph id. Metrics come from a separate opening of the same face.
 */
#include "text/outline.hpp"

#include <utility>

#include "text/cmap.hpp"
#include "text/hb_font.hpp"

namespace tavrendol::text {

namespace {

// The draw data is always the address of the Trace that trace hands to HarfBuzz.
Trace& trace_of(void* data) { return *static_cast<Trace*>(data); }

void move_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) { trace_of(data).move_to(x, y); }
void line_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) { trace_of(data).line_to(x, y); }
void quad_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x1, float y1, float x, float y, void*) {
  trace_of(data).quad_to(x1, y1, x, y);
}
void curve_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x1, float y1, float x2, float y2, float x,
              float y, void*) {
  trace_of(data).curve_to(x1, y1, x2, y2, x, y);
}
void close_path(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) { trace_of(data).close(); }

struct DrawFuncsRelease {
  void operator()(hb_draw_funcs_t* funcs) const noexcept { hb_draw_funcs_destroy(funcs); }
};
struct BlobRelease {
  void operator()(hb_blob_t* blob) const noexcept { hb_blob_destroy(blob); }
};

}  // namespace

struct Outlines::Font {
  FontPtr font;
  std::unique_ptr<hb_blob_t, BlobRelease> cmap;
  std::unique_ptr<hb_draw_funcs_t, DrawFuncsRelease> draw;
};

Outlines::Outlines(paint::FaceIndex face) : metrics_(Metrics::of(face)) {
  FontPtr font = text::open(face);
  // Kept for the object's lifetime so that glyph_index can read the table bytes in place on every
  // call.
  std::unique_ptr<hb_blob_t, BlobRelease> cmap(
      hb_face_reference_table(hb_font_get_face(font.get()), HB_TAG('c', 'm', 'a', 'p')));
  std::unique_ptr<hb_draw_funcs_t, DrawFuncsRelease> draw(hb_draw_funcs_create());
  hb_draw_funcs_set_move_to_func(draw.get(), move_to, nullptr, nullptr);
  hb_draw_funcs_set_line_to_func(draw.get(), line_to, nullptr, nullptr);
  hb_draw_funcs_set_quadratic_to_func(draw.get(), quad_to, nullptr, nullptr);
  hb_draw_funcs_set_cubic_to_func(draw.get(), curve_to, nullptr, nullptr);
  hb_draw_funcs_set_close_path_func(draw.get(), close_path, nullptr, nullptr);
  hb_draw_funcs_make_immutable(draw.get());
  // All three handles move into one heap Font, so moving an Outlines moves only one pointer.
  font_ = std::make_unique<Font>(Font{std::move(font), std::move(cmap), std::move(draw)});
}

Outlines::~Outlines() = default;
Outlines::Outlines(Outlines&&) noexcept = default;
Outlines& Outlines::operator=(Outlines&&) noexcept = default;

std::optional<std::uint16_t> Outlines::glyph_index(char32_t ch) const {
  unsigned length = 0;
  const char* data = hb_blob_get_data(font_->cmap.get(), &length);
  return text::glyph_index({reinterpret_cast<const std::uint8_t*>(data), length}, ch);
}

Path Outlines::trace(std::uint16_t glyph) const {
  Trace trace;
  // HarfBuzz calls the callbacks above in outline order, and each appends one command to trace.
  hb_font_get_glyph_shape(font_->font.get(), glyph, font_->draw.get(), &trace);
  return std::move(trace.commands);
}

std::size_t Outlines::glyph_count() const { return hb_face_get_glyph_count(hb_font_get_face(font_->font.get())); }

std::shared_ptr<const Path> Outlines::outline(std::uint16_t glyph) const {
  {
    // The read borrow ends at the closing brace, before the mutable borrow below is taken.
    auto cache = cache_.borrow();
    if (auto it = cache->find(glyph); it != cache->end()) return it->second;
  }
  auto path = std::make_shared<const Path>(this->trace(glyph));
  cache_.borrow_mut()->emplace(glyph, path);
  return path;
}

}  // namespace tavrendol::text
