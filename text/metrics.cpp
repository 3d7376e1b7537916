#include "text/metrics.hpp"

#include "text/hb_font.hpp"

namespace tavrendol::text {

Metrics Metrics::of(paint::FaceIndex face_index) {
  const FontPtr font = text::open(face_index);
  // The font's scale is the face's units per em, so the extents come in font units.
  hb_font_extents_t extents{};
  hb_font_get_h_extents(font.get(), &extents);
  return Metrics{static_cast<float>(hb_face_get_upem(hb_font_get_face(font.get()))),
                 static_cast<float>(extents.ascender), static_cast<float>(extents.descender),
                 static_cast<float>(extents.line_gap)};
}

}  // namespace tavrendol::text
