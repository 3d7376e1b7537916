#pragma once
// One level of a diagram as SVG: the contents of one block scope (or of the
// top level) painted by the canvas's own scene painter into a fresh SVG
// renderer, so the picture is the canvas's without selection, hover or tool
// decorations. Besides the text, the framed extent and the rectangles of the
// scope's child blocks, which the PDF pages place and link by.
//
// A scope of more than MAX_LEVEL_BLOCKS child blocks, whose pictures weigh
// more than MAX_LEVEL_PICTURE_BYTES, or whose SVG text could take more than
// the document's byte budget (budget.hpp), is not exported: its callers ask
// `oversized` first, which counts them on the records without drawing
// anything.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "doc/id.hpp"
#include "doc/index.hpp"
#include "editor/drawing/routes_memo.hpp"
#include "editor/present/presentation.hpp"
#include "export/svg/budget.hpp"
#include "geom/rect.hpp"
#include "paint/font.hpp"
#include "paint/text.hpp"
#include "paint/theme.hpp"

namespace tavrendol::export_::svg {

struct RenderedLevel {
  std::string svg;
  // The drawn box grown by 15 on every side, or (0, 0, 1, 1) for nothing.
  geom::Rect extent;
  // Each child block's rectangle (canvas units), in ascending identifier.
  std::vector<std::pair<geom::Rect, doc::BlockId>> blocks;
};

// The most child blocks a scope may hold to be exported. A block costs about
// 30 µs and 3.7 KB of SVG text (its title's glyphs written out whole), and
// three times that time on a PDF page, where its text is drawn, read back
// and compressed: 1.5 × 10⁴ blocks export both ways in under two seconds and
// 200 MB, six times the 2 501 blocks of a 50 × 50 grid, while ten times as
// many would take tens of seconds and a gigabyte.
inline constexpr std::size_t MAX_LEVEL_BLOCKS = 15'000;

// The most bytes of pictures a scope may draw to be exported, each asset
// counted every time an image record or a block icon draws it: every
// drawing writes the whole picture into the text again, in Base64. A
// picture is stored once however many records name it, so without a bound
// a document of a few megabytes could ask for an SVG text of many
// gigabytes. 256 MiB is a 340 MB text, far beyond the pictures of any
// diagram drawn by hand.
inline constexpr std::size_t MAX_LEVEL_PICTURE_BYTES = std::size_t{256} << 20;

// The bytes of pictures the scope (none = the outermost level) draws: the
// assets of its image records and of its child blocks' icons, each as often
// as it is named. `children` are the scope's child blocks, as
// editor::model::child_blocks lists them; callers have them already.
// Saturates instead of wrapping.
std::size_t picture_bytes(const doc::Document& document, const doc::DocIndex& index,
                          std::optional<doc::BlockId> scope, std::span<const doc::BlockId> children);

struct LevelLimits {
  std::size_t blocks = MAX_LEVEL_BLOCKS;
  std::size_t pictures = MAX_LEVEL_PICTURE_BYTES;
  // The bytes of SVG text, as level_weight counts them, by what the document
  // weighs as input.
  ByteBudget bytes{};
};

// Why the scope at the end of `scope_path` is too large to export: "the
// scope holds 15001 blocks, more than the 15000 an export may draw", "the
// scope draws 268435457 bytes of pictures, more than the 268435456 an
// export may write", or "the scope's drawing may take 40000000 bytes, more
// than the 35955296 an export of a document of 12345 bytes may write"; none
// within the limits. Counted on the index and the records alone
// (level_weight.hpp), the texts weighed in `face`, or in whichever
// compiled-in face draws them when none is given; the document is weighed
// as input only when the drawing passes the budget's base.
std::optional<std::string> oversized(const doc::Document& document, const doc::DocIndex& index,
                                     std::span<const doc::BlockId> scope_path,
                                     std::optional<paint::FaceIndex> face = std::nullopt,
                                     const LevelLimits& limits = {});

// Paints the scope at the end of `scope_path` (empty for the top level). The
// presentation is brought up to the document, and the text boxes whose
// measured size is stale are measured into it, as a canvas frame would;
// nothing else lasts. Same inputs, same text. The crossings and polylines
// that `drawn` (a session's frames' memo) holds for the same courses are
// taken from it rather than found again; it is only read.
RenderedLevel render_level(const paint::Theme& theme, paint::TextLayout& layout,
                           const doc::Document& document, const doc::DocIndex& index,
                           std::span<const doc::BlockId> scope_path,
                           editor::present::Presentation& presentation,
                           const editor::drawing::RoutesMemo* drawn = nullptr);

// The SVG text alone.
std::string render_svg(const paint::Theme& theme, paint::TextLayout& layout,
                       const doc::Document& document, const doc::DocIndex& index,
                       std::span<const doc::BlockId> scope_path, editor::present::Presentation& presentation,
                       const editor::drawing::RoutesMemo* drawn = nullptr);

}  // namespace tavrendol::export_::svg
