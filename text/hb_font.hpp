#pragma once
// Opening a compiled-in face with HarfBuzz. Only the component's own sources
// include this header: HarfBuzz stays private to the text component.

#include <hb.h>

#include <memory>

#include "paint/font.hpp"

namespace tavrendol::text {

struct FontRelease {
  void operator()(hb_font_t* font) const noexcept { hb_font_destroy(font); }
};
using FontPtr = std::unique_ptr<hb_font_t, FontRelease>;

// The face's bytes opened as a font (index 0 in the file) with no scale of
// its own, so that every answer is in font units. A face that does not parse
// is fatal: "embedded font is valid".
FontPtr open(paint::FaceIndex face);

}  // namespace tavrendol::text
