/*
 * Reads a font file's table directory and metric tables into a FaceInfo, refusing files whose
 * tables run outside the bytes or disagree, then turns a loaded face into PDF text and font
 * objects. PdfFont::load checks a compiled-in face through read_face. append_shown shapes each
 * text, writes its glyph ids as hex in a TJ array with corrections to the shaper's advances, and
 * records every glyph used with the text it first stood for. objects reads that record to write
 * the /W widths and the ToUnicode map, so glyphs shown after it is called are missing from its
 * output. The whole font program is deflated into one stream, not subset.
 */
#include "export/pdf/font.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/utf8.hpp"
#include "export/pdf/format.hpp"

namespace tavrendol::export_::pdf {

namespace {

// A table's offset from the start of the file and its length, both in bytes, as the directory
// states them; read_face checks that every directory entry lies inside the file before any Table
// is read.
struct Table {
  std::size_t offset = 0;
  std::size_t length = 0;
};

// Big-endian reads that never look past the span: a short table reads as
// refused, never as garbage.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : b_(bytes) {}
  // Written as n <= size - at after at <= size, so at + n is never computed and cannot overflow.
  bool has(std::size_t at, std::size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
  // u16, i16 and u32 do no checks of their own; they rely on has having covered the bytes first.
  std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(b_[at] << 8 | b_[at + 1]); }
  std::int16_t i16(std::size_t at) const { return static_cast<std::int16_t>(u16(at)); }
  std::uint32_t u32(std::size_t at) const { return std::uint32_t{u16(at)} << 16 | u16(at + 2); }
  std::span<const std::uint8_t> bytes() const { return b_; }

 private:
  std::span<const std::uint8_t> b_;
};

std::unexpected<Error> refused(std::string why) { return std::unexpected(Error{error::FontRefused{std::move(why)}}); }

// Directory records follow the 12-byte header at 16 bytes each: the tag in the first four, offset
// at +8, length at +12. The caller must already have checked that count records fit, and tag must
// be four characters ("CFF " keeps its space); the first match wins.
std::optional<Table> find_table(const ByteReader& r, std::uint16_t count, std::string_view tag) {
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t rec = 12 + std::size_t{i} * 16;
    if (std::equal(tag.begin(), tag.end(), r.bytes().begin() + static_cast<std::ptrdiff_t>(rec)))
      return Table{r.u32(rec + 8), r.u32(rec + 12)};
  }
  return std::nullopt;
}

// The PostScript name (name id 6) in a Macintosh Roman or Windows Unicode
// record, kept to the characters a PDF name takes without escapes.
std::string postscript_name(const ByteReader& r, std::optional<Table> name) {
  // The name table holds a record count at +2 and the start of its string storage at +4; each
  // 12-byte record holds platform, name id (+6), length (+8) and string offset (+10). Strings are
  // bounded by the file, not by the table's own length, and the loop stops at the first record
  // giving any text.
  std::string out;
  if (!name || !r.has(name->offset, 6)) return out;
  const std::size_t base = name->offset;
  const std::uint16_t count = r.u16(base + 2);
  const std::size_t strings = base + r.u16(base + 4);
  for (std::uint16_t i = 0; i < count && out.empty(); ++i) {
    const std::size_t rec = base + 6 + std::size_t{i} * 12;
    if (!r.has(rec, 12)) break;
    const std::uint16_t platform = r.u16(rec), id = r.u16(rec + 6);
    const std::size_t length = r.u16(rec + 8), at = strings + r.u16(rec + 10);
    if (id != 6 || !r.has(at, length)) continue;
    // Macintosh records are taken one byte per character.
    if (platform == 1) {
      for (std::size_t k = 0; k < length; ++k) out.push_back(static_cast<char>(r.bytes()[at + k]));
    } else if (platform == 3 || platform == 0) {
      // Unicode and Windows records are UTF-16BE: each code unit outside ASCII becomes '?', and an
      // odd trailing byte is dropped.
      for (std::size_t k = 0; k + 1 < length; k += 2) {
        const std::uint16_t u = r.u16(at + k);
        out.push_back(u < 0x80 ? static_cast<char>(u) : '?');
      }
    }
  }
  // Keeps printable ASCII from 0x21 to 0x7e minus the listed delimiters and '#', so "My Font(1)"
  // becomes "MyFont1"; at most 63 characters are kept.
  std::string clean;
  for (char c : out)
    if (c > 0x20 && c < 0x7f && std::string_view("[](){}<>/%#").find(c) == std::string_view::npos) clean.push_back(c);
  return clean.substr(0, 63);
}

// PDF glyph space has 1000 units per em: 1229 units at 2048 per em gives 600.09.
float to_thousandths(float units, std::uint16_t per_em) { return units * 1000.0f / static_cast<float>(per_em); }

}  // namespace

std::expected<FaceInfo, Error> read_face(std::span<const std::uint8_t> bytes) {
  const ByteReader r(bytes);
  // The 12-byte header holds the version and, at 4, the table count.
  if (!r.has(0, 12)) return refused("the file is too short for a table directory");
  const std::uint32_t version = r.u32(0);
  if (version == 0x74746366u) return refused("font collections are not embedded");  // 'ttcf'
  if (version != 0x00010000u && version != 0x4F54544Fu && version != 0x74727565u)  // 1.0, 'OTTO', 'true'
    return refused("the file is not an OpenType or TrueType font");
  const std::uint16_t count = r.u16(4);
  // The whole directory must fit before find_table walks it.
  if (!r.has(12, std::size_t{count} * 16)) return refused("the table directory runs past the end of the file");
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t rec = 12 + std::size_t{i} * 16;
    // Every table must lie inside the file, so each later read within a table's stated length
    // stays inside the bytes.
    if (!r.has(r.u32(rec + 8), r.u32(rec + 12))) return refused("a table lies outside the file");
  }

  // The minimum lengths cover the farthest field read below: head's bounding box ends at byte 44,
  // hhea's metric count sits at 34, maxp's glyph count at 4.
  auto need = [&](std::string_view tag, std::size_t min_length) -> std::expected<Table, Error> {
    std::optional<Table> t = find_table(r, count, tag);
    if (!t) return refused(fmt::format("the {} table is missing", tag));
    if (t->length < min_length) return refused(fmt::format("the {} table is too short", tag));
    return *t;
  };

  FaceInfo info;
  // TrueType outlines win when a file has both glyf/loca and CFF.
  const bool glyf = find_table(r, count, "glyf") && find_table(r, count, "loca");
  const bool cff = find_table(r, count, "CFF ").has_value();
  if (glyf) {
    info.format = OutlineFormat::TrueType;
  } else if (cff) {
    info.format = OutlineFormat::Cff;
  } else {
    return refused("the font has neither TrueType nor CFF outlines");
  }

  auto head = need("head", 54);
  if (!head) return std::unexpected(head.error());
  auto hhea = need("hhea", 36);
  if (!hhea) return std::unexpected(hhea.error());
  auto maxp = need("maxp", 6);
  if (!maxp) return std::unexpected(maxp.error());
  auto hmtx = need("hmtx", 0);
  if (!hmtx) return std::unexpected(hmtx.error());

  info.units_per_em = r.u16(head->offset + 18);
  // The range also keeps to_thousandths from dividing by zero.
  if (info.units_per_em < 16 || info.units_per_em > 16384) return refused("the units per em are out of range");
  for (int k = 0; k < 4; ++k) info.bbox[static_cast<std::size_t>(k)] = r.i16(head->offset + 36 + 2 * k);
  info.ascent = r.i16(hhea->offset + 4);
  info.descent = r.i16(hhea->offset + 6);
  info.glyph_count = r.u16(maxp->offset + 4);
  const std::uint16_t long_metrics = r.u16(hhea->offset + 34);
  if (info.glyph_count == 0) return refused("the font has no glyphs");
  // With 1 ≤ long_metrics ≤ glyph_count, long_metrics - 1 below stays in range and the subtraction
  // in hmtx_need cannot wrap.
  if (long_metrics == 0 || long_metrics > info.glyph_count) return refused("the horizontal metrics count is invalid");
  // Long records of 4 bytes (advance, side bearing), then 2-byte side bearings for the rest: 3
  // long metrics of 10 glyphs need 12 + 14 = 26 bytes.
  const std::size_t hmtx_need = std::size_t{long_metrics} * 4 + static_cast<std::size_t>(info.glyph_count - long_metrics) * 2;
  if (hmtx->length < hmtx_need) return refused("the hmtx table is too short");
  info.advances.resize(info.glyph_count);
  // Glyphs past the last long record repeat its advance: with 3 long metrics, glyph 7 reads record
  // 2, at offset 8.
  for (std::uint16_t g = 0; g < info.glyph_count; ++g)
    info.advances[g] = r.u16(hmtx->offset + 4 * std::size_t{std::min<std::uint16_t>(g, long_metrics - 1)});

  // Falls back to the ascent unless an OS/2 table of version 2 or later and at least 90 bytes
  // gives sCapHeight at offset 88.
  info.cap_height = info.ascent;
  if (std::optional<Table> os2 = find_table(r, count, "OS/2"); os2 && os2->length >= 90 && r.u16(os2->offset) >= 2)
    info.cap_height = r.i16(os2->offset + 88);
  if (std::optional<Table> post = find_table(r, count, "post"); post && post->length >= 16) {
    // The angle is signed 16.16 fixed point: 0xFFF40000 reads as -12.0 degrees.
    info.italic_angle = static_cast<float>(static_cast<std::int32_t>(r.u32(post->offset + 4))) / 65536.0f;
    info.fixed_pitch = r.u32(post->offset + 12) != 0;
  }
  info.postscript_name = postscript_name(r, find_table(r, count, "name"));
  if (info.postscript_name.empty()) info.postscript_name = "EmbeddedFont";
  return info;
}

PdfFont::PdfFont(std::span<const std::uint8_t> bytes, FaceInfo info, paint::FaceIndex face)
    : bytes_(bytes), info_(std::move(info)), shaper_(face) {}

std::expected<std::shared_ptr<PdfFont>, Error> PdfFont::load(paint::FaceIndex face) {
  // The span is stored as is, so the face's bytes must outlive the font.
  const std::span<const std::uint8_t> bytes = paint::face_bytes(face);
  auto info = read_face(bytes);
  if (!info) return std::unexpected(info.error());
  // The constructor is private, so std::make_shared cannot reach it and the pointer is built with
  // new.
  return std::shared_ptr<PdfFont>(new PdfFont(bytes, std::move(*info), face));
}

void PdfFont::append_shown(std::string& content, std::string_view text) {
  const std::vector<text::Shape> shapes = shaper_.shape(text);
  if (shapes.empty()) return;
  content.push_back('[');
  bool in_hex = false;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const text::Shape& s = shapes[i];
    // The text a glyph stands for: its cluster up to the next cluster start
    // after it; only the cluster's first glyph carries it.
    const bool first_of_cluster = i == 0 || shapes[i - 1].cluster != s.cluster;
    // Every glyph is recorded, even one whose text stays empty; an entry already present keeps its
    // first text.
    auto [entry, added] = used_.try_emplace(s.glyph);
    (void)added;
    // Glyph 0 never gets text. The end is the smallest cluster start above this one, so it holds
    // in either run direction: a ligature at cluster 0 followed by a glyph at cluster 2 takes
    // bytes 0 and 1.
    if (first_of_cluster && s.glyph != 0 && entry->second.empty() && s.cluster < text.size()) {
      std::size_t end = text.size();
      for (const text::Shape& o : shapes)
        if (o.cluster > s.cluster && o.cluster < end) end = o.cluster;
      entry->second = std::string(text.substr(s.cluster, end - s.cluster));
    }
    // A hex string opens only when needed, so glyphs without adjustments between them share one
    // <…> operand.
    if (!in_hex) {
      content.push_back('<');
      in_hex = true;
    }
    constexpr char HEX[] = "0123456789ABCDEF";
    // Four hex digits, two bytes per glyph, as Identity-H reads them.
    content.push_back(HEX[s.glyph >> 12]);
    content.push_back(HEX[(s.glyph >> 8) & 15]);
    content.push_back(HEX[(s.glyph >> 4) & 15]);
    content.push_back(HEX[s.glyph & 15]);
    // TJ moves back by the number given, in thousandths of the size: the
    // width the reader takes from /W less the advance the shaper gave.
    const float nominal = s.glyph < info_.glyph_count ? static_cast<float>(info_.advances[s.glyph]) : 0.0f;
    const float adjust = to_thousandths(nominal - s.advance, info_.units_per_em);
    // A positive number moves the pen back: nominal 1229 and shaped 1200 at 2048 per em gives
    // 14.16, narrowing the advance from 600.09 to 585.94. None follows the last glyph, and
    // adjustments below 0.001 are skipped.
    if (i + 1 < shapes.size() && std::fabs(adjust) >= 0.001f) {
      content.push_back('>');
      in_hex = false;
      pdf::append_number(content, adjust);
    }
  }
  if (in_hex) content.push_back('>');
  content += "] TJ\n";
}

std::expected<std::array<std::string, 5>, Error> PdfFont::objects(std::uint32_t first, int deflate_level) const {
  std::array<std::string, 5> o;
  const std::string name = [&] {
    std::string n;
    pdf::append_name(n, info_.postscript_name);
    return n;
  }();
  auto ref = [&](std::uint32_t k) { return fmt::format("{} 0 R", first + k); };
  const bool cff = info_.format == OutlineFormat::Cff;
  o[0] = fmt::format("<< /Type /Font /Subtype /Type0 /BaseFont {} /Encoding /Identity-H /DescendantFonts [{}] "
                     "/ToUnicode {} >>",
                     name, ref(1), ref(4));

  // Widths of the used glyphs, consecutive ids grouped into one array.
  std::string widths = "[";
  // used_ is ordered, so ids ascend and each run of consecutive ids becomes "start [w w …]":
  // glyphs 3, 4, 5 and 9 give "3 [a b c] 9 [d]".
  for (auto it = used_.begin(); it != used_.end();) {
    const std::uint16_t start = it->first;
    pdf::append_int(widths, start);
    widths += " [";
    std::uint16_t next = start;
    bool first_width = true;
    for (; it != used_.end() && it->first == next; ++it, ++next) {
      if (!first_width) widths.push_back(' ');
      first_width = false;
      const float w = it->first < info_.glyph_count ? static_cast<float>(info_.advances[it->first]) : 0.0f;
      pdf::append_number(widths, to_thousandths(w, info_.units_per_em));
      // Stops the run at the last possible id, since ++next would wrap to 0 and match glyph 0.
      if (next == 0xffff) {
        ++it;
        break;
      }
    }
    widths += "] ";
  }
  widths += "]";
  o[1] = fmt::format("<< /Type /Font /Subtype /{} /BaseFont {} /CIDSystemInfo << /Registry (Adobe) /Ordering "
                     "(Identity) /Supplement 0 >> /FontDescriptor {} /DW 1000 /W {}{} >>",
                     cff ? "CIDFontType0" : "CIDFontType2", name, ref(2), widths,
                     cff ? "" : " /CIDToGIDMap /Identity");

  auto thousandths = [&](std::int16_t v) { return pdf::number_text(to_thousandths(v, info_.units_per_em)); };
  // Symbolic (4): the glyphs are reached through CIDs, not a standard
  // encoding; fixed pitch (1) when the face says so.
  const int flags = 4 | (info_.fixed_pitch ? 1 : 0);
  o[2] = fmt::format("<< /Type /FontDescriptor /FontName {} /Flags {} /FontBBox [{} {} {} {}] /ItalicAngle {} "
                     "/Ascent {} /Descent {} /CapHeight {} /StemV 80 /{} {} >>",
                     name, flags, thousandths(info_.bbox[0]), thousandths(info_.bbox[1]), thousandths(info_.bbox[2]),
                     thousandths(info_.bbox[3]), pdf::number_text(info_.italic_angle), thousandths(info_.ascent),
                     thousandths(info_.descent), thousandths(info_.cap_height), cff ? "FontFile3" : "FontFile2",
                     ref(3));

  // The whole file is embedded: FontFile2 states its uncompressed size as /Length1, while CFF
  // faces go in as FontFile3 with the OpenType subtype.
  const std::string_view program(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
  auto packed = pdf::deflate(program, deflate_level);
  if (!packed) return std::unexpected(Error{error::Deflate{packed.error()}});
  o[3] = fmt::format("<< /Length {} /Filter /FlateDecode {} >>\nstream\n", packed->size(),
                     cff ? "/Subtype /OpenType" : fmt::format("/Length1 {}", bytes_.size()));
  o[3] += *packed;
  o[3] += "\nendstream";

  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // Only glyphs that were given text get a ToUnicode entry.
  std::vector<std::pair<std::uint16_t, const std::string*>> mapped;
  for (const auto& [glyph, text] : used_)
    if (!text.empty()) mapped.emplace_back(glyph, &text);
  // At most 100 entries per bfchar block: 250 mapped glyphs give blocks of 100, 100 and 50.
  for (std::size_t at = 0; at < mapped.size(); at += 100) {
    const std::size_t n = std::min<std::size_t>(100, mapped.size() - at);
    cmap += fmt::format("{} beginbfchar\n", n);
    for (std::size_t k = at; k < at + n; ++k) {
      cmap += fmt::format("<{:04X}> <", mapped[k].first);
      base::for_each_char(*mapped[k].second, [&](char32_t ch, std::size_t) {
        std::uint32_t c = ch;
        // Code points above the Basic Multilingual Plane are written as a UTF-16 surrogate pair:
        // U+1F600 becomes D83D DE00.
        if (c >= 0x10000) {
          c -= 0x10000;
          cmap += fmt::format("{:04X}{:04X}", 0xD800 + (c >> 10), 0xDC00 + (c & 0x3ff));
        } else {
          cmap += fmt::format("{:04X}", c);
        }
      });
      cmap += ">\n";
    }
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  auto packed_cmap = pdf::deflate(cmap, deflate_level);
  if (!packed_cmap) return std::unexpected(Error{error::Deflate{packed_cmap.error()}});
  o[4] = fmt::format("<< /Length {} /Filter /FlateDecode >>\nstream\n", packed_cmap->size());
  o[4] += *packed_cmap;
  o[4] += "\nendstream";
  return o;
}

}  // namespace tavrendol::export_::pdf
