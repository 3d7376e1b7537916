/*
 * Binds the bytes of four embedded faces, which arrive as external C symbols each with its own
 * size, to spans. It answers a face's bytes by index and builds the font value of the canvas
 * family.
 */
#include "paint/font.hpp"

extern "C" {
extern const std::uint8_t tavrendol_font_roboto[];
extern const std::uint64_t tavrendol_font_roboto_size;
extern const std::uint8_t tavrendol_font_forum[];
extern const std::uint64_t tavrendol_font_forum_size;
extern const std::uint8_t tavrendol_font_iosevka[];
extern const std::uint64_t tavrendol_font_iosevka_size;
extern const std::uint8_t tavrendol_font_excalifont[];
extern const std::uint64_t tavrendol_font_excalifont_size;
}

namespace tavrendol::paint {

// The size symbols are not constant expressions, so these spans are filled in during dynamic
// initialisation and read as empty before it.
const std::span<const std::uint8_t> ROBOTO(tavrendol_font_roboto, tavrendol_font_roboto_size);
const std::span<const std::uint8_t> FORUM(tavrendol_font_forum, tavrendol_font_forum_size);
const std::span<const std::uint8_t> IOSEVKA(tavrendol_font_iosevka, tavrendol_font_iosevka_size);
const std::span<const std::uint8_t> EXCALIFONT(tavrendol_font_excalifont, tavrendol_font_excalifont_size);

std::span<const std::uint8_t> face_bytes(FaceIndex face) noexcept {
  // Read the symbols directly rather than the spans above: this may run
  // during another translation unit's static initialisation.
  switch (face) {
    case FaceIndex::Roboto: return {tavrendol_font_roboto, tavrendol_font_roboto_size};
    case FaceIndex::Forum: return {tavrendol_font_forum, tavrendol_font_forum_size};
    case FaceIndex::Iosevka: return {tavrendol_font_iosevka, tavrendol_font_iosevka_size};
    case FaceIndex::Excalifont: return {tavrendol_font_excalifont, tavrendol_font_excalifont_size};
  }
  // A byte outside the four enumerators falls through the switch and gets an empty span.
  return {};
}

// The family name is only a label; it does not choose which face is used.
Font Font::canvas(float size) { return Font{std::make_shared<const std::string>("Canvas"), size}; }

}  // namespace tavrendol::paint
