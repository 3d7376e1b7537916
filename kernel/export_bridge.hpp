#pragma once
// Exporting on request: the scope on view (or a selection) as SVG text, the
// same text marked for the shell to rasterise as PNG, or the whole document
// on view as a multi-page PDF. The engine never writes a file: each export is
// handed to the shell as one file handoff named by the session's export
// sheet, also when it failed.
//
// A selection is exported by pasting its copy into a scratch document of its
// own, so the session's document, undo history and store never see it; a
// selection that copies to nothing, or whose paste the scratch document
// refuses, exports the scope on view instead. A PDF export that fails logs
// an ERROR and hands out an empty PDF. An SVG or PNG export of a scope too
// large to export (svg::oversized: its blocks, its pictures or the bytes its
// drawing may take, its texts weighed in the layout's face, against the
// budget of the document exported, a selection's own) is refused before
// anything is drawn: ERROR "Failed to export SVG: {}" and an empty text.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "editor/model/deletable.hpp"
#include "export/pdf/export.hpp"
#include "kernel/handoff.hpp"
#include "kernel/session.hpp"
#include "paint/text.hpp"

namespace tavrendol::kernel {

inline constexpr std::string_view EXPORT_TARGET = "tavrendol_kernel::export";

// The file content of one export request. `format` is the request's
// ExportFormat byte, unchecked; `shapes` narrows an SVG or PNG export.
ExportedFile export_content(Session& session, paint::TextLayout& text, std::uint8_t format,
                            const std::optional<std::vector<editor::model::ShapeId>>& shapes);

// What a PDF export hands out: its bytes, or no bytes after logging why it
// failed (ERROR "Failed to export PDF: {}").
std::vector<std::uint8_t> pdf_bytes(std::expected<std::vector<std::uint8_t>, export_::pdf::ExportError> result);

// Queues a handoff for the next view.
void hands_back(Session& session, Handoff handoff);

}  // namespace tavrendol::kernel
