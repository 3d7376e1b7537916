/*
 * Assembles the pages, links, outline and metadata held by PdfDocument into one PDF file. Pages
 * are collected as they are finished, and each hands its surface's spare to the next page started;
 * nothing is numbered or written until serialise. Serialiser then checks every destination,
 * numbers all objects in one pass, and fills each object's body at its number. Last, it writes the
 * bodies in number order, followed by the cross-reference table and the trailer. Compressed page
 * contents are never copied into a body: the body ends at the stream keyword, and the surface's
 * pieces follow it during writing.
 */
#include "export/pdf/document.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "base/blake3.hpp"
#include "base/utf8.hpp"
#include "export/pdf/format.hpp"

namespace tavrendol::export_::pdf {

std::expected<Link, Error> make_link(float x0, float y0, float x1, float y1, std::uint32_t page, std::string name) {
  const bool finite = std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
  // The negated comparisons also refuse equal edges: (3, 0)–(3, 10) has no width and is refused.
  // NaN cannot reach them, because the finite test has already failed for it.
  if (!finite || !(x0 < x1) || !(y0 < y1)) return std::unexpected(Error{error::DegenerateRect{x0, y0, x1, y1}});
  return Link{x0, y0, x1, y1, page, std::move(name)};
}

std::expected<PdfPage, Error> PdfDocument::start_page(float width, float height) const {
  const bool good = std::isfinite(width) && std::isfinite(height) && width > 0.0f && height > 0.0f;
  if (!good) return std::unexpected(Error{error::DegeneratePage{width, height}});
  // The spare kept from the last finished page moves into the new surface; spare_ is mutable so
  // that this const method can hand it on. Starting two pages before finishing one leaves the
  // second page with whatever the first move left in spare_.
  return PdfPage{PdfSurface(width, height, settings_.deflate_level, std::move(spare_)), {}};
}

void PdfDocument::finish_page(PdfPage page) {
  // Finishing comes before take_spare, so the surface is done with its buffers before they are
  // kept for the next page. The page's index in pages_ is the number that links and outline
  // entries use to name it.
  page.surface.finish();
  spare_ = page.surface.take_spare();
  pages_.push_back(std::move(page));
}

namespace {

void append_xml_text(std::string& out, std::string_view text) {
  base::for_each_char(text, [&](char32_t ch, std::size_t) {
    switch (ch) {
      case '&': out += "&amp;"; return;
      case '<': out += "&lt;"; return;
      case '>': out += "&gt;"; return;
      case '"': out += "&quot;"; return;
      default: break;
    }
    // Characters XML 1.0 cannot hold at all are left out.
    if ((ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') || ch == 0xFFFE || ch == 0xFFFF) return;
    base::append(out, ch);
  });
}

// The XMP packet for the catalog's /Metadata stream. The title element is always written, and is
// empty if the title is. Authors form an ordered sequence only when there are any, and the
// description appears only when it is set.
std::string xmp_packet(const Metadata& m) {
  std::string x =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
      "<dc:format>application/pdf</dc:format>\n";
  x += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">";
  append_xml_text(x, m.title);
  x += "</rdf:li></rdf:Alt></dc:title>\n";
  if (!m.authors.empty()) {
    x += "<dc:creator><rdf:Seq>";
    for (const std::string& a : m.authors) {
      x += "<rdf:li>";
      append_xml_text(x, a);
      x += "</rdf:li>";
    }
    x += "</rdf:Seq></dc:creator>\n";
  }
  if (m.description) {
    x += "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">";
    append_xml_text(x, *m.description);
    x += "</rdf:li></rdf:Alt></dc:description>\n";
  }
  x += "<dc:identifier>";
  append_xml_text(x, m.identifier);
  x += "</dc:identifier>\n<xmp:CreatorTool>";
  append_xml_text(x, m.creator);
  x += "</xmp:CreatorTool>\n</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
  return x;
}

// A PDF text string for a dictionary value, in the form pdf::append_text_string gives it.
std::string text_string(std::string_view utf8) {
  std::string s;
  pdf::append_text_string(s, utf8);
  return s;
}

// Holds references to the document's pages, outline and metadata, so it lives for one serialise
// call only. bodies_[n] is the text between "n 0 obj" and "endobj".
class Serialiser {
 public:
  Serialiser(const std::vector<PdfPage>& pages, const Outline& outline, const Metadata& metadata, Settings settings)
      : pages_(pages), outline_(outline), metadata_(metadata), level_(settings.deflate_level) {}

  std::expected<std::vector<std::uint8_t>, Error> run() {
    // Destinations are checked before anything is built, because destination() indexes page_obj_
    // and pages_ by a link's or entry's page without any check.
    if (auto bad = check_destinations()) return std::unexpected(*bad);
    number_objects();
    // next_ is one past the last object, so index 0, the free xref entry, stays an empty body that
    // write() skips.
    bodies_.resize(next_);
    streamed_.resize(next_, nullptr);

    std::string kids;
    for (std::size_t i = 0; i < pages_.size(); ++i) kids += fmt::format("{}{} 0 R", i ? " " : "", page_obj_[i]);
    // Objects 1 to 4 have fixed numbers. Object 5 is the outline root only when there are entries,
    // and number_objects starts after it in that case.
    bodies_[1] = fmt::format("<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R{} >>",
                             outline_.empty() ? "" : " /Outlines 5 0 R /PageMode /UseOutlines");
    bodies_[2] = fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages_.size());
    info();
    const std::string xmp = xmp_packet(metadata_);
    bodies_[4] = fmt::format("<< /Type /Metadata /Subtype /XML /Length {} >>\nstream\n{}\nendstream", xmp.size(), xmp);
    if (!outline_.empty()) outline();
    for (std::size_t i = 0; i < pages_.size(); ++i)
      if (auto bad = page(i)) return std::unexpected(*bad);
    // Images and fonts are visited in the maps' pointer order. That order has no effect, because
    // each writes only into the slots numbered for it.
    for (const auto& [image, first] : image_obj_)
      if (auto bad = image_objects(*image, first)) return std::unexpected(*bad);
    for (const auto& [font, first] : font_obj_) {
      auto objects = font->objects(first, level_);
      if (!objects) return std::unexpected(objects.error());
      // number_objects reserved five numbers per font, so exactly five bodies are taken from the
      // objects.
      for (std::uint32_t k = 0; k < 5; ++k) bodies_[first + k] = std::move((*objects)[k]);
    }
    return write();
  }

 private:
  std::optional<Error> check_destinations() const {
    auto check = [&](std::uint32_t page) -> std::optional<Error> {
      if (page >= pages_.size()) return Error{error::NoSuchPage{page, pages_.size()}};
      return std::nullopt;
    };
    for (const PdfPage& p : pages_)
      for (const Link& l : p.links)
        if (auto bad = check(l.page)) return bad;
    for (const OutlineEntry& entry : outline_)
      if (auto bad = check(entry.page)) return bad;
    return std::nullopt;
  }

  // 1 catalog, 2 page tree, 3 info, 4 XMP, then the outline, the pages with
  // their contents and annotations, the images and the fonts, each in the
  // order of first use.
  void number_objects() {
    next_ = outline_.empty() ? 5 : 6;
    for (std::size_t i = 0; i < outline_.size(); ++i) outline_obj_.push_back(next_++);
    for (const PdfPage& p : pages_) {
      page_obj_.push_back(next_);
      // Example: with no outline, a page with two links, one masked image and one font takes 5 for
      // the page, 6 for its contents, 7 and 8 for the links, 9 and 10 for the image and its mask,
      // and 11 to 15 for the font. That leaves next_ at 16.
      next_ += 2 + static_cast<std::uint32_t>(p.links.size());
      for (const auto& image : p.surface.images()) {
        // Keyed by pointer: an image or font that several surfaces share gets its numbers on its
        // first page only.
        if (image_obj_.contains(image.get())) continue;
        image_obj_.emplace(image.get(), next_);
        next_ += image->alpha.empty() ? 1 : 2;
      }
      for (const PdfFontRef& font : p.surface.fonts()) {
        if (font_obj_.contains(font.get())) continue;
        font_obj_.emplace(font.get(), next_);
        next_ += 5;
      }
    }
  }

  void info() {
    std::string d = "<< /Title " + text_string(metadata_.title);
    if (!metadata_.authors.empty()) {
      std::string joined;
      // The authors join into one /Author string separated by commas.
      for (std::size_t i = 0; i < metadata_.authors.size(); ++i) joined += (i ? ", " : "") + metadata_.authors[i];
      d += " /Author " + text_string(joined);
    }
    if (metadata_.description) d += " /Subject " + text_string(*metadata_.description);
    d += " /Creator " + text_string(metadata_.creator) + " >>";
    bodies_[3] = std::move(d);
  }

  // Shows the page with its left edge at 0 and its top at the page height, since PDF page space
  // has y up; null keeps the viewer's zoom.
  std::string destination(std::uint32_t page) const {
    std::string d = fmt::format("[{} 0 R /XYZ 0 ", page_obj_[page]);
    pdf::append_number(d, pages_[page].surface.height());
    return d + " null]";
  }

  // Every entry's relatives, in one pass over the preorder list: the chain
  // of open entries (one per level) gives each entry its parent and its
  // previous sibling; an entry's descendants end where the next entry of its
  // level or above begins.
  void outline() {
    const std::size_t n = outline_.size();
    constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    // end[i] is the index where entry i's descendants stop. It stays n for entries still open when
    // the list ends.
    std::vector<std::size_t> parent(n, NONE), prev(n, NONE), next(n, NONE), first(n, NONE), last(n, NONE), end(n, n);
    std::vector<std::size_t> open;  // open[l]: the latest entry of level l on the chain
    std::size_t top_first = NONE, top_last = NONE;
    // Trace for levels 0, 1, 1, 0: entry 0 opens; 1 becomes its first child; 2 ends 1, follows it,
    // and becomes 0's last child; 3 ends 0 and 2 and follows 0. This leaves end = 3, 2, 3, 4.
    for (std::size_t i = 0; i < n; ++i) {
      // Clamping to the chain's length makes any deeper jump count as one level more, and makes
      // the first entry level 0 whatever it holds.
      const std::size_t level = std::min<std::size_t>(outline_[i].level, open.size());
      // When the level is already on the chain, open[level] is the previous sibling. It and every
      // deeper open entry end their descendants here and leave the chain.
      if (level < open.size()) {
        prev[i] = open[level];
        next[open[level]] = i;
        for (std::size_t l = level; l < open.size(); ++l) end[open[l]] = i;
        open.resize(level);
      }
      if (level > 0) {
        parent[i] = open[level - 1];
        if (first[parent[i]] == NONE) first[parent[i]] = i;
        last[parent[i]] = i;
      } else {
        if (top_first == NONE) top_first = i;
        top_last = i;
      }
      open.push_back(i);
    }
    for (std::size_t i = 0; i < n; ++i) {
      // Every entry is written open, so /Count is its number of descendants: in the trace, entry 0
      // gets 3 - 0 - 1 = 2.
      const std::size_t below = end[i] - i - 1;
      std::string d = "<< /Title " + text_string(outline_[i].title) +
                      fmt::format(" /Parent {} 0 R", parent[i] == NONE ? 5u : outline_obj_[parent[i]]);
      if (prev[i] != NONE) d += fmt::format(" /Prev {} 0 R", outline_obj_[prev[i]]);
      if (next[i] != NONE) d += fmt::format(" /Next {} 0 R", outline_obj_[next[i]]);
      if (first[i] != NONE)
        d += fmt::format(" /First {} 0 R /Last {} 0 R /Count {}", outline_obj_[first[i]], outline_obj_[last[i]], below);
      d += " /Dest " + destination(outline_[i].page) + " >>";
      bodies_[outline_obj_[i]] = std::move(d);
    }
    // The first entry is always top level after clamping, so top_first and top_last are set
    // whenever this runs. The root counts all n entries as visible.
    bodies_[5] = fmt::format("<< /Type /Outlines /First {} 0 R /Last {} 0 R /Count {} >>", outline_obj_[top_first],
                             outline_obj_[top_last], n);
  }

  std::optional<Error> page(std::size_t i) {
    const PdfPage& p = pages_[i];
    const PdfSurface& s = p.surface;
    // The contents stream and the link annotations take the numbers right after the page, as
    // number_objects laid them out.
    const std::uint32_t me = page_obj_[i], contents = me + 1;
    std::string resources = "<<";
    if (!s.opacities().empty()) {
      resources += " /ExtGState <<";
      for (std::size_t k = 0; k < s.opacities().size(); ++k) {
        // Resource names are positions in the surface's lists, so the k-th opacity is /Gk. Each
        // one sets either the stroking alpha or the nonstroking alpha.
        resources += fmt::format(" /G{} << /Type /ExtGState /{} ", k, s.opacities()[k].stroking ? "CA" : "ca");
        pdf::append_number(resources, s.opacities()[k].alpha);
        resources += " >>";
      }
      resources += " >>";
    }
    if (!s.fonts().empty()) {
      resources += " /Font <<";
      for (std::size_t k = 0; k < s.fonts().size(); ++k)
        resources += fmt::format(" /F{} {} 0 R", k, font_obj_.at(s.fonts()[k].get()));
      resources += " >>";
    }
    if (!s.images().empty()) {
      resources += " /XObject <<";
      for (std::size_t k = 0; k < s.images().size(); ++k)
        resources += fmt::format(" /I{} {} 0 R", k, image_obj_.at(s.images()[k].get()));
      resources += " >>";
    }
    resources += " >>";

    std::string d = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    pdf::append_number(d, s.width());
    d.push_back(' ');
    pdf::append_number(d, s.height());
    d += fmt::format("] /Resources {} /Contents {} 0 R", resources, contents);
    if (!p.links.empty()) {
      d += " /Annots [";
      for (std::size_t k = 0; k < p.links.size(); ++k) d += fmt::format("{}{} 0 R", k ? " " : "", contents + 1 + k);
      d += "]";
    }
    bodies_[me] = d + " >>";

    if (s.compresses()) {
      // A zlib failure that the surface met while it deflated its content is reported here.
      if (s.deflate_error() != 0) return Error{error::Deflate{s.deflate_error()}};
      // The compressed pieces go straight from the surface into the file.
      bodies_[contents] = fmt::format("<< /Length {} /Filter /FlateDecode >>\nstream\n", s.compressed_size());
      streamed_[contents] = &s;
    } else {
      // A surface that does not compress has its content deflated now, with no extra dictionary
      // keys.
      auto packed = stream(s.content(), "");
      if (!packed) return packed.error();
      bodies_[contents] = std::move(*packed);
    }

    for (std::size_t k = 0; k < p.links.size(); ++k) {
      const Link& l = p.links[k];
      // Page space has y up: the rectangle's top-left y becomes the upper edge.
      std::string a = "<< /Type /Annot /Subtype /Link /Rect [";
      // Example: on a page 800 high, y0 100 and y1 150 give a lower edge of 650 and an upper edge
      // of 700.
      for (float v : {l.x0, s.height() - l.y1, l.x1, s.height() - l.y0}) {
        pdf::append_number(a, v);
        a.push_back(' ');
      }
      // Each value is followed by a space, and the last space becomes the closing bracket.
      a.back() = ']';
      // A zero border draws no frame around the link, and /F 4 sets the annotation's print flag.
      a += " /Border [0 0 0] /F 4 /Contents " + text_string(l.name) + " /Dest " + destination(l.page) + " >>";
      bodies_[contents + 1 + k] = std::move(a);
    }
    return std::nullopt;
  }

  // A stream object: its dictionary, written with room for the length that
  // is known only once the data is compressed into place after it.
  std::expected<std::string, Error> stream(std::string_view data, std::string_view extra) const {
    std::string s = "<< /Length ";
    const std::size_t length_at = s.size();
    // Twenty spaces hold any decimal std::size_t. The length overwrites their start, and the
    // spaces left over stay as whitespace: 1234 compressed bytes leave "1234" followed by sixteen
    // spaces.
    s += fmt::format("{:20} /Filter /FlateDecode{} >>\nstream\n", "", extra);
    const std::size_t data_at = s.size();
    // deflate_into appends after data_at, so the compressed length is how much s grew.
    if (auto done = pdf::deflate_into(s, data, level_); !done)
      return std::unexpected(Error{error::Deflate{done.error()}});
    const std::string length = std::to_string(s.size() - data_at);
    s.replace(length_at, length.size(), length);
    s += "\nendstream";
    return s;
  }

  std::optional<Error> image_objects(const RasterImage& image, std::uint32_t first) {
    const std::string head = fmt::format(" /Type /XObject /Subtype /Image /Width {} /Height {} /BitsPerComponent 8",
                                         image.width, image.height);
    // An image with alpha takes two objects: the RGB object names the gray soft mask at first + 1,
    // the number reserved for it.
    const bool masked = !image.alpha.empty();
    auto rgb = stream(std::string_view(reinterpret_cast<const char*>(image.rgb.data()), image.rgb.size()),
                      head + " /ColorSpace /DeviceRGB" + (masked ? fmt::format(" /SMask {} 0 R", first + 1) : ""));
    if (!rgb) return rgb.error();
    bodies_[first] = std::move(*rgb);
    if (masked) {
      auto alpha = stream(std::string_view(reinterpret_cast<const char*>(image.alpha.data()), image.alpha.size()),
                          head + " /ColorSpace /DeviceGray");
      if (!alpha) return alpha.error();
      bodies_[first + 1] = std::move(*alpha);
    }
    return std::nullopt;
  }

  // The file, written once into the buffer it is returned in.
  std::vector<std::uint8_t> write() const {
    // The estimate lets the buffer be reserved once. 32 per object covers its obj and endobj
    // lines, 16 covers a streamed surface's endstream, and the 20 per object below is the length
    // of one xref line.
    std::size_t total = 64;
    for (std::uint32_t n = 1; n < bodies_.size(); ++n) {
      total += bodies_[n].size() + 32;
      if (streamed_[n] != nullptr) total += streamed_[n]->compressed_size() + 16;
    }
    std::vector<std::uint8_t> out;
    out.reserve(total + 20 * bodies_.size() + 256);
    auto put = [&](std::string_view text) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
      out.insert(out.end(), bytes, bytes + text.size());
    };
    put("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    std::vector<std::size_t> offsets(bodies_.size(), 0);
    for (std::uint32_t n = 1; n < bodies_.size(); ++n) {
      // Byte positions in out, which the xref table lists.
      offsets[n] = out.size();
      put(fmt::format("{} 0 obj\n", n));
      put(bodies_[n]);
      // A surface's compressed pieces follow its body directly, since that body ends with the
      // stream keyword.
      if (const PdfSurface* surface = streamed_[n]) {
        for (const std::string& piece : surface->compressed()) put(piece);
        put("\nendstream");
      }
      put("\nendobj\n");
    }
    const std::size_t xref = out.size();
    // Entry 0 heads the free list with generation 65535. Every other line is a ten-digit offset,
    // 20 bytes in all.
    std::string tail = fmt::format("xref\n0 {}\n0000000000 65535 f \n", bodies_.size());
    for (std::uint32_t n = 1; n < bodies_.size(); ++n) tail += fmt::format("{:010} 00000 n \n", offsets[n]);
    // Both halves of /ID come from the identifier alone, so equal identifiers give equal IDs.
    const base::Blake3Digest id = base::blake3(metadata_.identifier);
    std::string hex;
    pdf::append_hex_string(hex, id);
    // startxref gives the byte offset where the xref keyword begins.
    tail += fmt::format("trailer\n<< /Size {} /Root 1 0 R /Info 3 0 R /ID [{} {}] >>\nstartxref\n{}\n%%EOF\n",
                        bodies_.size(), hex, hex, xref);
    put(tail);
    return out;
  }

  const std::vector<PdfPage>& pages_;
  const Outline& outline_;
  const Metadata& metadata_;
  // The zlib level for every stream this writer compresses itself.
  int level_;
  // The next object number to hand out; after numbering, the object count, counting 0.
  std::uint32_t next_ = 0;
  std::vector<std::uint32_t> outline_obj_;
  // page_obj_[i] is page i's object; its contents object is one more.
  std::vector<std::uint32_t> page_obj_;
  std::map<const RasterImage*, std::uint32_t> image_obj_;
  // The first of the five numbers reserved for each font.
  std::map<const PdfFont*, std::uint32_t> font_obj_;
  // Indexed by object number; entry 0 stays empty.
  std::vector<std::string> bodies_;
  // Per object: the surface whose compressed content follows its body.
  std::vector<const PdfSurface*> streamed_;
};

}  // namespace

std::expected<std::vector<std::uint8_t>, Error> PdfDocument::serialise() const {
  // A fresh Serialiser on each call, so no numbering from one call carries into the next.
  return Serialiser(pages_, outline_, metadata_, settings_).run();
}

}  // namespace tavrendol::export_::pdf
