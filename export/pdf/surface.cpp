#include "export/pdf/surface.hpp"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "export/pdf/format.hpp"

namespace tavrendol::export_::pdf {

// zlib's stream refers back to itself: it lives on the heap so that the
// surface can move.
struct PdfSurface::Deflater {
  z_stream z{};
  int level = 0;
  int error = Z_OK;
  // The drawing buffer, kept between the surfaces that use this state.
  std::string buffer;
  // Where each call's output lands before it is kept at its exact size: a
  // small page's stream takes what it needs, not a piece sized for a large
  // one.
  std::string scratch;
  // The operands of the pages drawn through this state: coordinates,
  // colours and widths that repeat. Kept here rather than in the surface,
  // which a finished page holds until the file is written.
  NumberMemo numbers;
  explicit Deflater(int level) : level(level) {
    if (deflateInit(&z, level) != Z_OK) error = Z_STREAM_ERROR;
  }
  ~Deflater() { deflateEnd(&z); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Compresses the input onto the pieces, to the end when finishing.
  void run(std::string_view in, std::vector<std::string>& out, bool finish) {
    if (error != Z_OK) return;
    if (scratch.empty()) scratch.resize(PIECE);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    for (;;) {
      z.next_out = reinterpret_cast<Bytef*>(scratch.data());
      z.avail_out = static_cast<uInt>(scratch.size());
      const int code = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
      const std::size_t made = scratch.size() - z.avail_out;
      if (made > 0) out.emplace_back(scratch.data(), made);
      if (code == Z_STREAM_END) return;
      if (code != Z_OK && code != Z_BUF_ERROR) {
        error = code;
        return;
      }
      if (!finish && z.avail_in == 0) return;
    }
  }
};

void PdfSurface::DeflaterDeleter::operator()(Deflater* deflater) const noexcept { delete deflater; }

PdfSurface::PdfSurface(float width, float height, std::optional<int> deflate_level, Spare spare)
    : width_(width), height_(height) {
  if (deflate_level) {
    if (spare && spare->level == *deflate_level && spare->error == Z_OK && deflateReset(&spare->z) == Z_OK) {
      deflater_ = std::move(spare);
      content_.swap(deflater_->buffer);
      content_.clear();
    } else {
      deflater_ = Spare(new Deflater(*deflate_level));
    }
  }
  compresses_ = deflater_ != nullptr;
  content_.reserve(deflater_ ? FLUSH_AT + 4096 : 4096);
  content_ += "1 0 0 -1 0 ";
  number(height);
  content_ += " cm\n";
}

void PdfSurface::number(float v) { pdf::append_number(content_, v); }

PdfSurface::~PdfSurface() = default;
PdfSurface::PdfSurface(PdfSurface&&) noexcept = default;
PdfSurface& PdfSurface::operator=(PdfSurface&&) noexcept = default;

void PdfSurface::flush(bool finish) {
  if (!deflater_) return;
  deflater_->run(content_, packed_, finish);
  content_.clear();
}

std::size_t PdfSurface::compressed_size() const noexcept {
  std::size_t size = 0;
  for (const std::string& piece : packed_) size += piece.size();
  return size;
}

int PdfSurface::deflate_error() const noexcept { return deflater_ ? deflater_->error : deflate_error_; }

void PdfSurface::numbers(std::initializer_list<float> vs, std::string_view op) {
  if (deflater_ && content_.size() >= FLUSH_AT) flush(false);
  // Written straight into the stream, operator and all, within room for the
  // longest numbers: the stream is reserved past its flushing size, so this
  // neither copies nor grows it on the hot path. Room not written is never
  // touched.
  const std::size_t at = content_.size();
  content_.resize_and_overwrite(at + vs.size() * (MAX_NUMBER_LENGTH + 1) + op.size(), [&](char* p, std::size_t) {
    char* w = p + at;
    for (float v : vs) {
      w = deflater_ ? deflater_->numbers.write(w, v) : pdf::write_number(w, v);
      *w++ = ' ';
    }
    w = std::copy(op.begin(), op.end(), w);
    return static_cast<std::size_t>(w - p);
  });
}

void PdfSurface::reserve(std::size_t bytes) {
  if (!deflater_) content_.reserve(content_.size() + bytes);
}

void PdfSurface::set_fill(Rgb c) {
  if (c == state_.fill) return;
  state_.fill = c;
  numbers({c.r, c.g, c.b}, "rg\n");
}

void PdfSurface::set_stroke(Rgb c) {
  if (c == state_.stroke) return;
  state_.stroke = c;
  numbers({c.r, c.g, c.b}, "RG\n");
}

void PdfSurface::opacity(bool stroking, float alpha) {
  alpha = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
  float& held = stroking ? state_.stroke_alpha : state_.fill_alpha;
  if (alpha == held) return;
  held = alpha;
  std::size_t index = 0;
  while (index < opacities_.size() &&
         !(opacities_[index].stroking == stroking && opacities_[index].alpha == alpha))
    ++index;
  if (index == opacities_.size()) opacities_.push_back(Opacity{stroking, alpha});
  content_ += "/G";
  pdf::append_int(content_, static_cast<std::int64_t>(index));
  content_ += " gs\n";
}

void PdfSurface::set_fill_opacity(float o) { opacity(false, o); }
void PdfSurface::set_stroke_opacity(float o) { opacity(true, o); }

void PdfSurface::set_line_width(float w) {
  if (w == state_.width) return;
  state_.width = w;
  numbers({w}, "w\n");
}

void PdfSurface::set_miter_limit(float m) {
  // PDF needs a limit of at least 1.
  m = std::isnan(m) ? 1.0f : std::max(m, 1.0f);
  if (m == state_.miter) return;
  state_.miter = m;
  numbers({m}, "M\n");
}

void PdfSurface::set_line_cap(LineCap cap) {
  if (cap == state_.cap) return;
  state_.cap = cap;
  pdf::append_int(content_, static_cast<int>(cap));
  content_ += " J\n";
}

void PdfSurface::set_line_join(LineJoin join) {
  if (join == state_.join) return;
  state_.join = join;
  pdf::append_int(content_, static_cast<int>(join));
  content_ += " j\n";
}

void PdfSurface::move_to(float x, float y) {
  numbers({x, y}, "m\n");
}

void PdfSurface::line_to(float x, float y) {
  numbers({x, y}, "l\n");
}

void PdfSurface::cubic_to(float x1, float y1, float x2, float y2, float x, float y) {
  numbers({x1, y1, x2, y2, x, y}, "c\n");
}

void PdfSurface::close_path() { content_ += "h\n"; }

void PdfSurface::rect(float x, float y, float w, float h) {
  numbers({x, y, w, h}, "re\n");
}

void PdfSurface::fill(FillRule rule) { content_ += rule == FillRule::EvenOdd ? "f*\n" : "f\n"; }
void PdfSurface::stroke() { content_ += "S\n"; }
void PdfSurface::fill_and_stroke(FillRule rule) { content_ += rule == FillRule::EvenOdd ? "B*\n" : "B\n"; }
void PdfSurface::clip(FillRule rule) { content_ += rule == FillRule::EvenOdd ? "W* n\n" : "W n\n"; }

void PdfSurface::push_transform(const Transform& t) {
  saved_.push_back(state_);
  content_ += "q ";
  numbers({t.a, t.b, t.c, t.d, t.e, t.f}, "cm\n");
}

void PdfSurface::pop_transform() {
  if (saved_.empty()) return;
  state_ = saved_.back();
  saved_.pop_back();
  content_ += "Q\n";
}

void PdfSurface::text(const PdfFontRef& font, float size, float x, float y, std::string_view text) {
  if (!font || text.empty()) return;
  std::string shown;
  font->append_shown(shown, text);
  if (shown.empty()) return;
  auto it = std::find(fonts_.begin(), fonts_.end(), font);
  const std::size_t index = static_cast<std::size_t>(it - fonts_.begin());
  if (it == fonts_.end()) fonts_.push_back(font);
  content_ += "BT /F";
  pdf::append_int(content_, static_cast<std::int64_t>(index));
  content_.push_back(' ');
  number(size);
  // The text matrix flips back what the page flipped, so glyphs stand
  // upright with their baseline at y.
  content_ += " Tf 1 0 0 -1 ";
  numbers({x, y}, "Tm ");
  content_ += shown;
  content_ += "ET\n";
}

void PdfSurface::image(const std::shared_ptr<const RasterImage>& image, float x, float y, float w, float h) {
  if (!image) return;
  auto it = std::find(images_.begin(), images_.end(), image);
  const std::size_t index = static_cast<std::size_t>(it - images_.begin());
  if (it == images_.end()) images_.push_back(image);
  // The image fills the unit square with its first row at the top; the page
  // is flipped, so the square is flipped back over the rectangle.
  content_ += "q ";
  numbers({w, 0.0f, 0.0f, -h, x, y + h}, "cm /I");
  pdf::append_int(content_, static_cast<std::int64_t>(index));
  content_ += " Do Q\n";
}

void PdfSurface::finish() {
  while (!saved_.empty()) pop_transform();
  if (deflater_ && !finished_) {
    flush(true);
    finished_ = true;
    // A document holds every finished page until it is written: a page
    // keeps only its compressed stream; zlib's state of a few hundred
    // kilobytes and the drawing buffer wait for the next page to take them
    // (see `take_spare`).
    deflate_error_ = deflater_->error;
    content_.clear();
    deflater_->buffer.swap(content_);
    spare_ = std::move(deflater_);
  }
}

PdfSurface::Spare PdfSurface::take_spare() {
  if (!spare_ || spare_->error != Z_OK) return {};
  return std::move(spare_);
}

}  // namespace tavrendol::export_::pdf
