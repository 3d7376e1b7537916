#pragma once
// What an export hands out under: the format byte of the export request, and
// the session's export sheet, which names every exported file and carries
// the title block and colour scheme of the PDF. A session opens with the
// sheet's defaults and nothing in the engine changes them afterwards; a
// shell that wants other values sets the fields itself.

#include <cstdint>
#include <string>

#include "editor/model/title_block.hpp"

namespace tavrendol::kernel {

// The export request's format byte. Any byte but PNG and PDF exports SVG.
enum class ExportFormat : std::uint8_t { Svg = 0, Png = 1, Pdf = 2 };

struct Sheet {
  // The name of every exported file; empty by default.
  std::string name;
  // Empty name and author, no date, no provenance, revision 0 by default.
  editor::model::TitleBlock title_block;
  // The PDF's colour scheme byte.
  std::uint8_t scheme = 0;

  friend bool operator==(const Sheet&, const Sheet&) = default;
};

}  // namespace tavrendol::kernel
