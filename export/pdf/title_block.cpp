#include "export/pdf/title_block.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "editor/model/content_path.hpp"

namespace tavrendol::export_::pdf {

namespace {

using editor::model::Cell;
using editor::model::Value;
using paint::Role;

constexpr float UNWRAPPED = std::numeric_limits<float>::infinity();
// Between a label and its value, and between the two head columns.
constexpr float LABEL_GAP = 4.0f;
constexpr float COLUMN_GAP = 12.0f;
// The text area ends this far inside the page's right and bottom edges; the
// frame sits 3 points further out.
constexpr float TEXT_INSET = 39.0f;
constexpr float FRAME_INSET = 36.0f;
constexpr float FRAME_MARGIN = 3.0f;
// The page's margins on both sides and the title block's own, taken from the
// width that the columns may fill.
constexpr float RESERVED_WIDTH = 78.0f;

// The largest of the widths, ignoring widths that are not a number.
float widest(float so_far, float width) { return std::fmax(so_far, width); }

// The byte after the code point that starts at `at` (malformed input still
// advances, one byte at a time).
std::size_t next_code_point(std::string_view text, std::size_t at) {
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0u) == 0x80u) ++at;
  return at;
}

std::string joined(std::string_view prefix, const std::vector<std::string>& segments) {
  std::string text(prefix);
  text += editor::model::join(segments);
  return text;
}

// The baseline below the top of a line and the line's height, from the
// layout of "Ag".
struct LineMetrics {
  float baseline = 0.0f;
  float height = 0.0f;
};

LineMetrics line_metrics(const Measuring& measuring) {
  const paint::SharedLayout ag = measuring.layout.layout("Ag", measuring.font, UNWRAPPED);
  LineMetrics metrics{ag->height, ag->height};
  for (const paint::Row& row : ag->rows) {
    if (row.glyphs.empty()) continue;
    metrics.baseline = row.y + row.glyphs.front().y;
    break;
  }
  return metrics;
}

// The rounded frame, clockwise from the end of the top-left corner.
void stroke_frame(PdfSurface& surface, const paint::Theme& theme, const geom::Rect& frame) {
  const float w = frame.max.x - frame.min.x;
  const float h = frame.max.y - frame.min.y;
  if (!(w > 0.0f && h > 0.0f)) return;
  const float r = std::min({FRAME_RADIUS, w * 0.5f, h * 0.5f});
  if (!(std::isnormal(r) && r > 0.0f)) return;
  const float k = r * KAPPA;
  const float x0 = frame.min.x, y0 = frame.min.y, x1 = frame.max.x, y1 = frame.max.y;
  surface.move_to(x0 + r, y0);
  surface.line_to(x1 - r, y0);
  surface.cubic_to(x1 - r + k, y0, x1, y0 + r - k, x1, y0 + r);
  surface.line_to(x1, y1 - r);
  surface.cubic_to(x1, y1 - r + k, x1 - r + k, y1, x1 - r, y1);
  surface.line_to(x0 + r, y1);
  surface.cubic_to(x0 + r - k, y1, x0, y1 - r + k, x0, y1 - r);
  surface.line_to(x0, y0 + r);
  surface.cubic_to(x0, y0 + r - k, x0 + r - k, y0, x0 + r, y0);
  surface.close_path();
  surface.set_stroke(rgb_of(theme, Role::TitleBlockBorder));
  surface.set_stroke_opacity(1.0f);
  surface.set_line_width(0.6f);
  surface.set_miter_limit(10.0f);
  surface.stroke();
}

}  // namespace

Rgb rgb_of(const paint::Theme& theme, paint::Role role) {
  const std::uint32_t packed = theme.resolve(role);
  return Rgb::of_bytes(static_cast<std::uint8_t>(packed & 0xffu), static_cast<std::uint8_t>((packed >> 8) & 0xffu),
                       static_cast<std::uint8_t>((packed >> 16) & 0xffu));
}

paint::LayoutSize Measuring::size(std::string_view text) const { return layout.size(text, font, UNWRAPPED); }

std::string shortened(const Measuring& measuring, std::string_view whole, float max_width) {
  // Of a text too long to lay out whole, what is laid out is all there is
  // to show.
  std::string laid = paint::laid_out_text(whole);
  const std::string_view text = laid;
  if (measuring.width(text) <= max_width) return laid;
  // The tails after one, two, … code points, the last one empty. A shorter
  // tail is never wider, so the first that fits is found by halving.
  std::vector<std::size_t> starts;
  for (std::size_t from = next_code_point(text, 0); from <= text.size(); from = next_code_point(text, from)) {
    starts.push_back(from);
    if (from == text.size()) break;
  }
  std::string candidate;
  auto fits = [&](std::size_t from) {
    candidate.assign(ELLIPSIS);
    candidate.append(text.substr(from));
    return measuring.width(candidate) <= max_width;
  };
  std::size_t lo = 0, hi = starts.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (fits(starts[mid])) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  if (lo == starts.size()) return std::string(ELLIPSIS);
  candidate.assign(ELLIPSIS);
  candidate.append(text.substr(starts[lo]));
  return candidate;
}

Kept fit_segments(const Measuring& measuring, std::span<const std::string> segments, float max_width) {
  const std::size_t n = segments.size();
  if (n > 1) {
    // The path from segment c on behind the prefix. A text measures as what
    // of it is laid out, and past that length only its start is: no try
    // copies or measures more of a deep path than that.
    std::string candidate;
    const std::size_t room = 4 * (paint::MAX_LAID_OUT_CHARS + 1);  // bytes that hold that many chars
    auto fits = [&](std::string_view prefix, std::size_t c) {
      candidate.assign(prefix);
      for (std::size_t k = c; k < n && candidate.size() < room; ++k) {
        if (k > c) candidate += '/';
        candidate.append(std::string_view(segments[k]).substr(0, room - std::min(room, candidate.size())));
      }
      return measuring.width(candidate) <= max_width;
    };
    // Dropping more segments never widens the path. Shown paths are short
    // beside deep ones, so the fewest dropped that fit (among 1 … n − 2) are
    // found from the end: by steps that double until one does not fit,
    // then by halving between the two.
    std::size_t good = n - 1;  // the fewest dropped known to fit; n − 1: none yet
    std::size_t bad = 0;       // the most dropped known not to fit; 0: none yet
    for (std::size_t step = 1; good > 1; step *= 2) {
      const std::size_t c = good > step ? good - step : 1;
      if (!fits(ELIDED_PATH, c)) {
        bad = c;
        break;
      }
      good = c;
    }
    while (good - bad > 1) {
      const std::size_t mid = bad + (good - bad) / 2;
      if (fits(ELIDED_PATH, mid)) {
        good = mid;
      } else {
        bad = mid;
      }
    }
    // The whole path is longer than the one behind "…/" from segment 1 on
    // unless its first segment is narrower than the ellipsis.
    const bool whole_may_fit =
        good == 1 || measuring.width(segments.front()) < measuring.width(ELIDED_PATH.substr(0, ELLIPSIS.size()));
    if (whole_may_fit && fits({}, 0)) return Kept{{segments.begin(), segments.end()}, {}, 0};
    if (good + 1 < n) {
      return Kept{std::vector<std::string>(segments.begin() + static_cast<std::ptrdiff_t>(good), segments.end()),
                  ELIDED_PATH, good};
    }
  }
  if (n == 0) return Kept{};
  return Kept{{segments.back()}, n >= 2 ? ELIDED_PATH : std::string_view{}, n - 1};
}

float Laid::draw(PdfSurface& surface, const paint::Theme& theme, const PdfFontRef& font, float x, float y,
                 float label_width, float size) const {
  surface.set_fill_opacity(1.0f);
  if (!label.empty()) {
    surface.set_fill(rgb_of(theme, Role::ShapeType));
    surface.text(font, size, x, y, label);
  }
  const float value_x = x + label_width + LABEL_GAP;
  if (!shown.empty()) {
    surface.set_fill(rgb_of(theme, muted ? Role::ShapeType : Role::ShapeTitle));
    surface.text(font, size, value_x, y, shown);
  }
  return value_x;
}

Column Column::lay_out(const Measuring& measuring, const std::vector<Cell>& cells, bool fit, float column_width) {
  Column column;
  for (const Cell& cell : cells) column.label_width = widest(column.label_width, measuring.width(cell.label));
  // Not a number only when the page width is not one; then nothing fits.
  const float value_width = std::fmax(column_width - column.label_width - LABEL_GAP, 0.0f);
  float widest_value = 0.0f;
  column.cells.reserve(cells.size());
  for (const Cell& cell : cells) {
    Laid laid;
    laid.label = cell.label;
    laid.muted = cell.muted;
    const auto* path = std::get_if<Value::Path>(&cell.value.value);
    if (fit && path != nullptr) {
      Kept kept = fit_segments(measuring, path->segments, value_width);
      laid.shown = paint::laid_out_text(joined(kept.prefix, kept.segments));
      laid.kept = std::move(kept);
    } else {
      laid.shown = shortened(measuring, cell.value.text(), value_width);
    }
    widest_value = widest(widest_value, measuring.width(laid.shown));
    column.cells.push_back(std::move(laid));
  }
  column.width = cells.empty() ? 0.0f : LABEL_GAP + column.label_width + widest_value;
  return column;
}

TitleBlockSizes TitleBlockSizes::of(const paint::Theme& theme) {
  const float s = theme.font_sizes.title * 0.75f;
  return TitleBlockSizes{s, s + 4.0f};
}

Printed draw_title_block(PdfSurface& surface, const paint::Theme& theme, const PdfFontRef& font,
                         const Measuring& measuring, const TitleBlockSizes& sizes,
                         const editor::model::TitleBlock& title_block, std::span<const std::string> segments,
                         std::span<const std::uint32_t> ancestors) {
  const float page_w = surface.width(), page_h = surface.height();
  const editor::model::Grid grid = title_block.grid(segments);

  const float full_width = page_w - RESERVED_WIDTH;
  const bool beside = !grid.version.empty();
  const float head_width = beside ? (full_width - COLUMN_GAP) * 0.5f : full_width;
  const Column left = Column::lay_out(measuring, grid.identity, false, head_width);
  const Column right = Column::lay_out(measuring, grid.version, false, head_width);
  const Column path = Column::lay_out(measuring, grid.origin, true, full_width);
  const LineMetrics line = line_metrics(measuring);

  const float head = left.width + (beside ? COLUMN_GAP + right.width : 0.0f);
  // A width that is not a number never wins over the head's.
  const float width = path.width > head ? path.width : head;
  const std::size_t head_rows = grid.head_rows();
  const std::size_t rows = head_rows + path.cells.size();
  const float height = rows > 0 ? static_cast<float>(rows - 1) * sizes.pitch + line.height : line.height;
  const float left_x = page_w - TEXT_INSET - width;
  const float top = page_h - TEXT_INSET - height;
  auto baseline_of = [&](std::size_t row) { return top + static_cast<float>(row) * sizes.pitch + line.baseline; };

  for (std::size_t i = 0; i < left.cells.size(); ++i)
    left.cells[i].draw(surface, theme, font, left_x, baseline_of(i), left.label_width, sizes.text);
  const float right_x = left_x + left.width + COLUMN_GAP;
  for (std::size_t i = 0; i < right.cells.size(); ++i)
    right.cells[i].draw(surface, theme, font, right_x, baseline_of(i), right.label_width, sizes.text);

  Printed printed;
  for (std::size_t j = 0; j < path.cells.size(); ++j) {
    const Laid& cell = path.cells[j];
    const float y = baseline_of(head_rows + j);
    float x = cell.draw(surface, theme, font, left_x, y, path.label_width, sizes.text);
    if (!cell.kept) continue;
    const Kept& kept = *cell.kept;
    const float row_top = y - line.baseline;
    if (!kept.prefix.empty()) x += measuring.width(kept.prefix);
    const float slash = measuring.width("/");
    for (std::size_t k = 0; k < kept.segments.size(); ++k) {
      const float segment_width = measuring.width(kept.segments[k]);
      // The last segment is the page's own scope, which has no ancestor page.
      const std::size_t full_index = k + kept.dropped;
      if (full_index < ancestors.size())
        printed.links.push_back(PathLink{geom::Rect{{x, row_top}, {x + segment_width, row_top + line.height}},
                                         ancestors[full_index], kept.segments[k]});
      x += segment_width + slash;
    }
  }

  printed.frame = geom::Rect{{left_x - FRAME_MARGIN, top - FRAME_MARGIN}, {page_w - FRAME_INSET, page_h - FRAME_INSET}};
  stroke_frame(surface, theme, printed.frame);
  return printed;
}

}  // namespace tavrendol::export_::pdf
