#pragma once
// The compiled-in font faces and the font value that texts are laid out with.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tavrendol::paint {

// Selects one of the four compiled-in faces.
enum class FaceIndex : std::uint8_t { Roboto = 0, Forum = 1, Iosevka = 2, Excalifont = 3 };
inline constexpr int FACE_COUNT = 4;

// The bytes of each face, whole, as the font file holds them. Face 0 is Roboto
// Regular; the other three slots hold open-licence stand-ins from Debian's
// font packages (Old Standard, JetBrains Mono, Comic Neue).
extern const std::span<const std::uint8_t> ROBOTO;
extern const std::span<const std::uint8_t> FORUM;
extern const std::span<const std::uint8_t> IOSEVKA;
extern const std::span<const std::uint8_t> EXCALIFONT;

std::span<const std::uint8_t> face_bytes(FaceIndex face) noexcept;

// A font: a family name and a size in the pixels of the space the layout is
// made in. The family does not pick the face; the shaper's face is fixed.
struct Font {
  std::shared_ptr<const std::string> family;
  float size = 0.0f;

  // The "Canvas" family at the given size (a new shared string each call).
  static Font canvas(float size);
};

}  // namespace tavrendol::paint
