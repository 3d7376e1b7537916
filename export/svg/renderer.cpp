#include "export/svg/renderer.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/base64.hpp"
#include "base/resident.hpp"
#include "base/sat.hpp"
#include "export/svg/budget.hpp"
#include "export/svg/number.hpp"

namespace tavrendol::export_::svg {
namespace {

using paint::Fill;
using paint::Stroke;

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

// The slot's premultiplied colour with every channel, alpha too, scaled by
// the opacity; all zero for no slot.
Colour scaled(const paint::Palette& palette, std::optional<paint::Base> base, float opacity) {
  const std::uint32_t c = palette.resolve(base, opacity);
  return Colour{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c >> 16),
                static_cast<std::uint8_t>(c >> 24)};
}

std::uint8_t unpremultiplied(std::uint8_t channel, float factor) {
  return base::sat_u8(std::min(std::max(0.0f, static_cast<float>(channel) * factor + 0.5f), 255.0f));
}

// SVG colours are straight, with the alpha apart: a translucent colour is
// divided by its alpha.
Colour straight(Colour c) {
  if (c.a == 255 || c.a == 0) return c;
  const float factor = 255.0f / static_cast<float>(c.a);
  return Colour{unpremultiplied(c.r, factor), unpremultiplied(c.g, factor), unpremultiplied(c.b, factor), c.a};
}

void append_hex(std::string& out, Colour c) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  const char text[7] = {'#', DIGITS[c.r >> 4], DIGITS[c.r & 15], DIGITS[c.g >> 4],
                        DIGITS[c.g & 15], DIGITS[c.b >> 4], DIGITS[c.b & 15]};
  out.append(text, sizeof text);
}

float opacity_of(Colour c) { return static_cast<float>(c.a) / 255.0f; }

std::string_view media_type(doc::Asset::Kind kind) {
  switch (kind) {
    case doc::Asset::Kind::Svg: return "image/svg+xml";
    case doc::Asset::Kind::Png: return "image/png";
  }
  return "image/svg+xml";
}

}  // namespace

SvgRenderer::SvgRenderer(const paint::Palette& palette, paint::TextLayout& layout)
    : outlines_(layout.typeface()), layout_(layout), palette_(palette) {
  text_.reserve(PIECE);
}

SvgRenderer::~SvgRenderer() = default;

void SvgRenderer::fill_attributes(Fill fill) {
  const Colour c = scaled(palette_, fill.base, fill.opacity);
  if (c.a == 0) {
    writer_.text("fill", "none");
    return;
  }
  append_hex(writer_.raw("fill"), straight(c));
  if (c.a != 255) writer_.number("fill-opacity", opacity_of(c));
}

void SvgRenderer::stroke_attributes(const Stroke& stroke) {
  // A stroke of no width or no colour is left out altogether, not written
  // as "none"; a NaN width is written as it is.
  if (stroke.width == 0.0f) return;
  const Colour c = scaled(palette_, stroke.base, stroke.opacity);
  if (c.a == 0) return;
  append_hex(writer_.raw("stroke"), straight(c));
  writer_.number("stroke-width", stroke.width);
  if (c.a != 255) writer_.number("stroke-opacity", opacity_of(c));
}

void SvgRenderer::append_element() {
  text_ += '\n';
  writer_.write_empty(text_);
  end_child();
}

void SvgRenderer::expect(std::size_t bytes) {
  // The root's start and end tags besides the children: a few numbers and
  // the namespace.
  constexpr std::size_t ROOT_ROOM = 1024;
  // A bound beyond what any export may write is no plan for the text; the
  // pieces take it as it comes.
  if (bytes <= PIECE || bytes > MAX_LEVEL_BYTES) return;
  piece_ = bytes + ROOT_ROOM;
  // Untouched pages of a generous bound cost no memory, only address space.
  text_.reserve(piece_);
}

void SvgRenderer::end_child() {
  if (text_.size() < piece_ - piece_ / 8) {
    resident_.fill(text_.data(), text_.size(), text_.capacity());
    return;
  }
  pieces_.push_back(std::move(text_));
  text_ = std::string();
  piece_ = PIECE;
  text_.reserve(PIECE);
}

void SvgRenderer::rect(const geom::Rect& rect, float radius, Fill fill, const Stroke& stroke) {
  writer_.begin("rect");
  writer_.number("x", rect.min.x);
  writer_.number("y", rect.min.y);
  writer_.number("width", rect.max.x - rect.min.x);
  writer_.number("height", rect.max.y - rect.min.y);
  writer_.number("rx", radius);
  fill_attributes(fill);
  stroke_attributes(stroke);
  append_element();
  bounds_.stroked(rect, stroke);
}

void SvgRenderer::circle(geom::Pos2 centre, float radius, Fill fill, const Stroke& stroke) {
  writer_.begin("circle");
  writer_.number("cx", centre.x);
  writer_.number("cy", centre.y);
  writer_.number("r", radius);
  fill_attributes(fill);
  stroke_attributes(stroke);
  append_element();
  bounds_.disc(centre, radius, stroke);
}

void SvgRenderer::line_segment(geom::Pos2 a, geom::Pos2 b, const Stroke& stroke) {
  writer_.begin("line");
  writer_.number("x1", a.x);
  writer_.number("y1", a.y);
  writer_.number("x2", b.x);
  writer_.number("y2", b.y);
  writer_.text("stroke-linecap", "round");
  stroke_attributes(stroke);
  append_element();
  bounds_.point(a.x, a.y);
  bounds_.point(b.x, b.y);
}

// The points value is written straight into the text, between the
// attributes whose names sort before "points" and those after it: a wire's
// points are most of its element.
void SvgRenderer::line(std::span<const geom::Pos2> points, const Stroke& stroke) {
  text_ += "\n<polyline fill=\"none\" points=\"";
  writer_.append_points(text_, points);
  text_ += '"';
  writer_.begin("polyline");
  writer_.text("stroke-linecap", "round");
  writer_.text("stroke-linejoin", "round");
  stroke_attributes(stroke);
  writer_.write_attributes(text_);
  text_ += "/>";
  end_child();
  bounds_.path(points);
}

void SvgRenderer::add_convex_polygon(std::span<const geom::Pos2> points, Fill fill, const Stroke& stroke) {
  // "fill" and "fill-opacity" sort before "points", the stroke's
  // attributes after it.
  writer_.begin("polygon");
  fill_attributes(fill);
  text_ += "\n<polygon";
  writer_.write_attributes(text_);
  text_ += " points=\"";
  writer_.append_points(text_, points);
  text_ += '"';
  writer_.begin("polygon");
  stroke_attributes(stroke);
  writer_.write_attributes(text_);
  text_ += "/>";
  end_child();
  bounds_.path(points);
}

void SvgRenderer::draw_image(const geom::Rect& rect, const doc::Asset& asset) {
  writer_.begin("image");
  writer_.number("x", rect.min.x);
  writer_.number("y", rect.min.y);
  writer_.number("width", rect.max.x - rect.min.x);
  writer_.number("height", rect.max.y - rect.min.y);
  writer_.text("preserveAspectRatio", "xMidYMid meet");
  // The Base64 alphabet and the media types need no escaping.
  std::string& href = writer_.raw("href");
  href += "data:";
  href += media_type(asset.kind());
  href += ";base64,";
  base::encode_into(href, asset.payload());
  append_element();
  bounds_.point(rect.min.x, rect.min.y);
  bounds_.point(rect.max.x, rect.max.y);
}

Finished SvgRenderer::finish() && {
  const std::optional<geom::Rect> drawn = bounds_.rect();
  const geom::Rect framed = drawn ? geom::Rect{{drawn->min.x - FRAME_MARGIN, drawn->min.y - FRAME_MARGIN},
                                               {drawn->max.x + FRAME_MARGIN, drawn->max.y + FRAME_MARGIN}}
                                  : geom::Rect{{0.0f, 0.0f}, {1.0f, 1.0f}};
  const float w = framed.max.x - framed.min.x;
  const float h = framed.max.y - framed.min.y;

  writer_.begin("svg");
  writer_.text("xmlns", SVG_NAMESPACE);
  std::string& view_box = writer_.raw("viewBox");
  append_number(view_box, framed.min.x);
  view_box += ' ';
  append_number(view_box, framed.min.y);
  view_box += ' ';
  append_number(view_box, w);
  view_box += ' ';
  append_number(view_box, h);
  writer_.number("width", w);
  writer_.number("height", h);

  Finished out{.svg = {}, .extent = framed};
  if (pieces_.empty() && text_.empty()) {
    writer_.write_empty(out.svg);
    return out;
  }
  std::string head, tail;
  writer_.write_open(head);
  ElementWriter::close(tail, "svg");
  if (pieces_.empty() && text_.capacity() - text_.size() >= head.size() + tail.size()) {
    // All of it in one piece with room to spare: the children move up in
    // place under the root's start tag instead of into fresh memory.
    text_.insert(0, head);
    text_ += tail;
    out.svg = std::move(text_);
    return out;
  }
  std::size_t size = head.size() + text_.size() + tail.size();
  for (const std::string& piece : pieces_) size += piece.size();
  // Filled from the end, each piece let go once it is copied: the pieces
  // written last lie on top of the heap, so what they held goes back to the
  // system while the text fills, and a large export does not hold its text
  // twice at its peak.
  // The text is made resident a stretch at a time just ahead of the pieces
  // copied in: faulted in page by page, a text of some hundred megabytes
  // costs more than copying it, and made resident all at once it would be
  // held beside all of its pieces.
  out.svg.resize_and_overwrite(size, [&](char* p, std::size_t) {
    std::size_t resident = size;  // [resident, size) is resident
    auto copy_in = [&](const std::string& from, std::size_t at) {
      if (at < resident) {
        const std::size_t low = std::min(at, resident - std::min(resident, base::ResidentAhead::STRETCH));
        base::make_resident(p + low, resident - low);
        resident = low;
      }
      from.copy(p + at, from.size());
    };
    std::size_t at = size - tail.size();
    copy_in(tail, at);
    at -= text_.size();
    copy_in(text_, at);
    std::string().swap(text_);
    for (auto piece = pieces_.rbegin(); piece != pieces_.rend(); ++piece) {
      at -= piece->size();
      copy_in(*piece, at);
      std::string().swap(*piece);
    }
    head.copy(p, head.size());
    return size;
  });
  pieces_.clear();
  return out;
}

}  // namespace tavrendol::export_::svg
