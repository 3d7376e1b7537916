#pragma once
// The title block printed on every page of a PDF export: what the diagram is,
// which revision, where in the diagram the page stands and where the revision
// comes from, as a grid of labelled cells. The export lays the grid out; this
// decides what the cells say.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "store/stamp/provenance.hpp"

namespace tavrendol::editor::model {

// A cell's value: a text, or the segments of a block path. A path borrows
// its segments: a page deep in the diagram has a path as long as its depth,
// and its grid must not copy the whole of it when the page shows its tail.
struct Value {
  struct Text {
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Path {
    std::span<const std::string> segments;
    friend bool operator==(const Path& a, const Path& b) { return std::ranges::equal(a.segments, b.segments); }
  };
  std::variant<Text, Path> value;

  // A text as it is; a path's segments joined with "/".
  std::string text() const;

  friend bool operator==(const Value&, const Value&) = default;
};

struct Cell {
  Value value;
  std::string_view label;  // "Diagram:", "Rev:", …
  // Drawn in the quieter colour: every cell but the diagram's name.
  bool muted = true;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Grid {
  std::vector<Cell> identity;  // "Diagram:", "Author:"
  std::vector<Cell> version;   // "Rev:" and, with a date, "Date:"
  std::vector<Cell> origin;    // "Path:" and, with a provenance, "From:"

  // Rows of the head (identity beside version): the longer of the two.
  std::size_t head_rows() const;
};

struct TitleBlock {
  std::string name;
  std::string author;
  std::optional<std::string> date;
  std::optional<store::stamp::Provenance> provenance;
  std::uint64_t rev = 0;

  // The cells for a page at the given path segments ("Root" when there are
  // none). The grid's path borrows the segments: it lives no longer than
  // they do.
  Grid grid(std::span<const std::string> segments) const;

  friend bool operator==(const TitleBlock&, const TitleBlock&) = default;
};

}  // namespace tavrendol::editor::model
