#include "text/metrics.hpp"

#include <hb.h>

#include "base/fatal.hpp"

namespace tavrendol::text::metrics {

Metrics Metrics::of(paint::font::FaceIndex face_index) {
  auto bytes = paint::font::face_bytes(face_index);
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_blob_destroy(blob);
  const unsigned upem = hb_face_get_upem(face);
  if (hb_face_get_glyph_count(face) == 0) base::fatal("embedded font is valid");
  hb_font_t* font = hb_font_create(face);
  hb_face_destroy(face);
  // No scale set: HarfBuzz then reports the extents in font units.
  hb_font_set_scale(font, static_cast<int>(upem), static_cast<int>(upem));
  hb_font_extents_t extents{};
  hb_font_get_h_extents(font, &extents);
  hb_font_destroy(font);
  return Metrics{static_cast<float>(upem), static_cast<float>(extents.ascender),
                 static_cast<float>(extents.descender), static_cast<float>(extents.line_gap)};
}

}  // namespace tavrendol::text::metrics
