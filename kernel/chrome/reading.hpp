#pragma once
// The status line: who writes, when the revision on view was written, which
// revision it is, what is selected, what the active tool asks the user to do,
// the grid cell under the pointer and the zoom.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "doc/index.hpp"
#include "editor/model/deletable.hpp"
#include "editor/model/path.hpp"
#include "editor/model/tool_kind.hpp"
#include "geom/pos2.hpp"
#include "store/facade/doc.hpp"

namespace tavrendol::kernel::chrome {

struct Reading {
  std::string author;
  // "%Y-%m-%d %H:%M" of the revision's manifest row; empty for an in-memory
  // document, for revision 0 and for a revision without a row.
  std::string written;
  std::uint64_t rev = 0;
  std::optional<std::string> selection;
  std::optional<std::string_view> instruction;
  std::optional<std::pair<std::int32_t, std::int32_t>> pointer_cell;
  float zoom = 1.0f;

  friend bool operator==(const Reading&, const Reading&) = default;
};

// What the status line is built from.
struct ReadingInput {
  std::string_view author;
  // The revision on view: the old one being viewed, else the head.
  std::uint64_t rev = 0;
  // The document on view and the path opened in it.
  const doc::DocIndex::View& view;
  const editor::model::BlockPath& path;
  const std::optional<editor::model::Deletable>& selection;
  // The displayed tool's kind.
  editor::model::ToolKind tool_kind = editor::model::ToolKind::NewBlock;
  std::optional<geom::Pos2> hover = {};
  float zoom = 1.0f;
};

Reading reading(const store::facade::Doc& history, const ReadingInput& input);

// The number of things selected: 1 for one shape or a route, the list's
// length for several shapes or pins, 0 without a selection.
std::uint64_t selection_count(const std::optional<editor::model::Deletable>& selection) noexcept;

// None without a selection or with an empty one; "3 selected" for several;
// for one block or area of the scope on view, the opened path's names and
// its title as stored, joined with " / "; "1 selected" for anything else.
std::optional<std::string> selection_text(const doc::DocIndex::View& view,
                                          const editor::model::BlockPath& path,
                                          const std::optional<editor::model::Deletable>& selection);

// The grid cell of a world point, round(x / 15) and round(y / 15)
// saturating; none for a point that is not a number.
std::optional<std::pair<std::int32_t, std::int32_t>> pointer_cell(std::optional<geom::Pos2> hover) noexcept;

}  // namespace tavrendol::kernel::chrome
