#pragma once
// A compiled-in face embedded whole in a PDF as a composite font: Type0 with
// the Identity-H encoding over a CIDFontType2 (TrueType outlines, CIDs equal
// glyph ids through CIDToGIDMap Identity) or a CIDFontType0 whose program is
// the OpenType file itself (CFF outlines). A ToUnicode map lets readers
// extract and search the text.
//
// Glyphs come from the same shaper that lays texts out on the canvas, so a
// text in the PDF uses the glyphs and advances the canvas shows. The font
// remembers every glyph a page used, with the text it stands for: the widths
// and the ToUnicode map list those glyphs only.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/pdf/error.hpp"
#include "paint/font.hpp"
#include "text/shaper.hpp"

namespace tavrendol::export_::pdf {

enum class OutlineFormat : std::uint8_t { TrueType, Cff };

// What the writer needs from the font's tables, in font units.
struct FaceInfo {
  OutlineFormat format = OutlineFormat::TrueType;
  std::string postscript_name;  // printable ASCII without PDF delimiters
  std::uint16_t units_per_em = 0;
  std::uint16_t glyph_count = 0;
  std::vector<std::uint16_t> advances;  // one per glyph
  std::array<std::int16_t, 4> bbox{};   // x min, y min, x max, y max
  std::int16_t ascent = 0;
  std::int16_t descent = 0;
  std::int16_t cap_height = 0;
  float italic_angle = 0.0f;
  bool fixed_pitch = false;
};

// Reads the table directory and the metric tables of an sfnt file (face 0).
// Refuses collections, files with neither glyf/loca nor CFF outlines, and
// tables that lie outside the file or contradict each other.
std::expected<FaceInfo, Error> read_face(std::span<const std::uint8_t> bytes);

class PdfFont {
 public:
  // One of the compiled-in faces, checked by `read_face`.
  static std::expected<std::shared_ptr<PdfFont>, Error> load(paint::FaceIndex face);

  const FaceInfo& info() const noexcept { return info_; }
  std::span<const std::uint8_t> bytes() const noexcept { return bytes_; }

  // Shapes the text and appends the operand and operator that show it, as a
  // TJ array whose adjustments make every glyph advance by exactly the
  // shaper's amount; records the glyphs used. Nothing is appended for a text
  // that shapes to no glyph.
  void append_shown(std::string& content, std::string_view text);

  // The glyphs used so far, each with the text it was first shown for.
  const std::map<std::uint16_t, std::string>& used() const noexcept { return used_; }

  // The bodies of the font's five objects, numbered first … first + 4: the
  // Type0 font (the one pages refer to), the CID font, the descriptor, the
  // font program stream and the ToUnicode stream.
  std::expected<std::array<std::string, 5>, Error> objects(std::uint32_t first, int deflate_level) const;

 private:
  PdfFont(std::span<const std::uint8_t> bytes, FaceInfo info, paint::FaceIndex face);

  std::span<const std::uint8_t> bytes_;
  FaceInfo info_;
  text::Shaper shaper_;
  std::map<std::uint16_t, std::string> used_;
};

using PdfFontRef = std::shared_ptr<PdfFont>;

}  // namespace tavrendol::export_::pdf
