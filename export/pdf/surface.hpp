#pragma once
// The drawing surface of one PDF page: a content stream being written, with
// the resources (opacity states, fonts, images) it refers to.
//
// Callers work top-left with y down, as the canvas and SVG do: the stream
// starts with the one flip of the page, and text and images undo it locally.
// Paint settings are remembered together with the transform stack, so a
// setting that would not change anything writes nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/pdf/font.hpp"
#include "export/pdf/png.hpp"
#include "export/pdf/transform.hpp"

namespace tavrendol::export_::pdf {

enum class FillRule : std::uint8_t { NonZero, EvenOdd };
enum class LineCap : std::uint8_t { Butt, Round, Square };
enum class LineJoin : std::uint8_t { Miter, Round, Bevel };

// A colour with channels from 0 to 1.
struct Rgb {
  float r = 0.0f, g = 0.0f, b = 0.0f;
  static constexpr Rgb of_bytes(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f};
  }
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

class PdfSurface {
 public:
  // zlib's state and the drawing buffer of a compressing surface, a few
  // hundred kilobytes that a finished page hands on to the next one: a
  // document of many small pages allocates and clears them once, not once a
  // page. A stream reset to its start compresses exactly as a fresh one.
  struct Deflater;
  struct DeflaterDeleter {
    void operator()(Deflater* deflater) const noexcept;
  };
  using Spare = std::unique_ptr<Deflater, DeflaterDeleter>;

  // A page's surface; the flip to top-left coordinates is written at once.
  // Without a zlib level it keeps the whole content as text (see `content`);
  // with one it compresses the content as it is drawn, so that a large page
  // never holds its whole stream as text. A spare of the same level is used
  // instead of a new one.
  PdfSurface(float width, float height, std::optional<int> deflate_level = std::nullopt, Spare spare = {});
  ~PdfSurface();
  PdfSurface(PdfSurface&&) noexcept;
  PdfSurface& operator=(PdfSurface&&) noexcept;

  float width() const noexcept { return width_; }
  float height() const noexcept { return height_; }

  void set_fill(Rgb colour);
  void set_stroke(Rgb colour);
  // Opacity from 0 to 1 (clamped; not-a-number is 0), through an ExtGState.
  void set_fill_opacity(float opacity);
  void set_stroke_opacity(float opacity);
  void set_line_width(float width);
  void set_miter_limit(float limit);
  void set_line_cap(LineCap cap);
  void set_line_join(LineJoin join);

  void move_to(float x, float y);
  void line_to(float x, float y);
  void cubic_to(float x1, float y1, float x2, float y2, float x, float y);
  void close_path();
  void rect(float x, float y, float width, float height);

  // Paint the current path and end it.
  void fill(FillRule rule = FillRule::NonZero);
  void stroke();
  void fill_and_stroke(FillRule rule = FillRule::NonZero);
  // Intersect the clip with the current path and end it without painting.
  void clip(FillRule rule = FillRule::NonZero);

  // Saves the graphics state and concatenates the transform; each push is
  // matched by one pop (an unmatched pop does nothing).
  void push_transform(const Transform& t);
  void pop_transform();

  // One line of text with its baseline starting at (x, y), in the current
  // fill colour and opacity.
  void text(const PdfFontRef& font, float size, float x, float y, std::string_view text);

  // The image stretched over the rectangle (x, y, width, height).
  void image(const std::shared_ptr<const RasterImage>& image, float x, float y, float width, float height);

  // Closes every transform still pushed and, on a compressing surface, ends
  // the compressed stream; nothing may be drawn after it.
  void finish();
  // What a finished surface no longer needs, for the next surface; none
  // before `finish`, without compression, or after zlib failed.
  Spare take_spare();

  // The content as text: all of it, or what a compressing surface has not
  // compressed yet.
  const std::string& content() const noexcept { return content_; }
  bool compresses() const noexcept { return compresses_; }
  // The zlib stream of a finished compressing surface, in pieces to be
  // written one after the other: a large page's stream is never copied to
  // grow it.
  std::span<const std::string> compressed() const noexcept { return packed_; }
  std::size_t compressed_size() const noexcept;
  // zlib's error code when compressing failed, else 0.
  int deflate_error() const noexcept;
  // Room for that many more bytes of content, so that a large drawing does
  // not copy the stream as it grows.
  void reserve(std::size_t bytes);

  // The resources the content names, each index giving the name's number
  // (/G0 …, /F0 …, /I0 …).
  struct Opacity {
    bool stroking = false;
    float alpha = 1.0f;
  };
  const std::vector<Opacity>& opacities() const noexcept { return opacities_; }
  const std::vector<PdfFontRef>& fonts() const noexcept { return fonts_; }
  const std::vector<std::shared_ptr<const RasterImage>>& images() const noexcept { return images_; }

 private:
  struct State {
    Rgb fill{}, stroke{};
    float fill_alpha = 1.0f, stroke_alpha = 1.0f;
    float width = 1.0f, miter = 10.0f;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
  };
  static constexpr std::size_t FLUSH_AT = 256 * 1024;
  static constexpr std::size_t PIECE = 1024 * 1024;
  void flush(bool finish);
  void number(float v);
  // At most six numbers, each followed by a blank, then `op`.
  void numbers(std::initializer_list<float> vs, std::string_view op = {});
  void opacity(bool stroking, float alpha);

  float width_, height_;
  std::string content_;
  Spare deflater_;
  std::vector<std::string> packed_;
  bool compresses_ = false;
  int deflate_error_ = 0;  // kept from the deflater that a finished page lets go
  Spare spare_;            // the deflater of a finished page, until taken
  bool finished_ = false;
  State state_;
  std::vector<State> saved_;
  std::vector<Opacity> opacities_;
  std::vector<PdfFontRef> fonts_;
  std::vector<std::shared_ptr<const RasterImage>> images_;
};

}  // namespace tavrendol::export_::pdf
