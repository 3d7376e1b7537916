#include "text/hb_font.hpp"

#include "base/fatal.hpp"

namespace tavrendol::text {

FontPtr open(paint::FaceIndex face_index) {
  auto bytes = paint::face_bytes(face_index);
  // The bytes are static: HarfBuzz may read them in place for as long as it likes.
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_blob_destroy(blob);
  // HarfBuzz answers an unparsable file with an empty face rather than an error.
  if (hb_face_get_glyph_count(face) == 0) base::fatal("embedded font is valid");
  hb_font_t* font = hb_font_create(face);
  hb_face_destroy(face);
  return FontPtr(font);
}

}  // namespace tavrendol::text
