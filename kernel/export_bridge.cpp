#include "kernel/export_bridge.hpp"

#include <span>
#include <string>
#include <utility>

#include "base/log.hpp"
#include "doc/repo.hpp"
#include "editor/widget/clipboard.hpp"
#include "export/svg/level.hpp"
#include "store/facade/document_nonce.hpp"
#include "store/stamp/stamp.hpp"

namespace tavrendol::kernel {

using doc::DocIndex;
using doc::Document;
using editor::model::ShapeId;

namespace {

// The listed shapes pasted at the top level of a document of their own, as
// a paste without a point places them; none when they copy to nothing or
// the scratch document refuses them.
std::optional<Document> selection_document(Session& s, std::span<const ShapeId> shapes) {
  std::optional<editor::edit::Clipboard> copy;
  {
    const editor::drawing::DrawingView drawing = s.drawing_view();
    copy = editor::widget::copy_selection(drawing, shapes);
  }
  if (!copy) return std::nullopt;

  const Document empty;
  DocIndex index;
  index.view(empty);
  editor::present::Presentation presentation;
  editor::present::Gesture gesture =
      editor::present::Gesture::open(editor::edit::Label::verb("Export"), false);
  const store::facade::DocumentNonce nonce = store::facade::DocumentNonce::mint();
  {
    editor::drawing::Drawing drawing = editor::drawing::Drawing::make(empty, index, {}, presentation, gesture);
    editor::widget::paste_snapshot(drawing, *copy, nonce.value, std::nullopt);
  }
  std::optional<doc::Commit> commit = gesture.seal("Exported a selection");
  if (!commit) return std::nullopt;
  auto repo = doc::Repo::folding(std::span<const doc::Commit>(&*commit, 1));
  if (!repo) {
    base::error(EXPORT_TARGET, "the export document refused a paste: {}", repo.error().message());
    return std::nullopt;
  }
  return repo->head();
}

// An export writes a text about the size of the diagram and reads none of
// the lists the last frame kept for the next one: once it is sure to draw,
// they go first, and the next frame gathers them again. A refused export
// leaves them, so that refusing costs the next frame nothing.
void drop_frame_lists(Session& s) { s.drawn_lists = editor::drawing::SceneLists{}; }

std::vector<std::uint8_t> export_pdf(Session& s, paint::TextLayout& text) {
  const doc::Rev rev{s.rev_on_view()};
  const std::span<const std::string> tags = s.history.tags().of(rev.value);
  const store::stamp::Stamp stamp = store::stamp::Stamp::from(
      s.history.stamp_at(rev), s.sheet.name, s.author.name, std::vector<std::string>(tags.begin(), tags.end()));
  // The session's index of the value on view, only read: building one of
  // its own would cost the export a walk over every record. The courses the
  // session shows for the value are shared with it, not laid again: they
  // are what the SVG export draws.
  const Document document = s.on_view();
  const export_::pdf::PdfRequest request{
      .title_block = s.sheet.title_block,
      .provenance = stamp.provenance,
      .view = s.index.view(document),
      .theme = s.theme,
      .layout = text,
      .scheme = s.sheet.scheme,
      .courses = s.presentation.courses_for(document),
      .drawn = &s.drawn_routes,
  };
  auto plan = export_::pdf::checked_plan(request);
  if (!plan) return pdf_bytes(std::unexpected(std::move(plan.error())));
  drop_frame_lists(s);
  return pdf_bytes(export_::pdf::export_pdf(request, *plan));
}

// No text, after logging why, when the scope is too large to export.
bool refuses_svg(const Document& document, const DocIndex& index, std::span<const doc::BlockId> scope_path,
                 const paint::TextLayout& text) {
  const std::optional<std::string> refusal = export_::svg::oversized(document, index, scope_path, text.typeface());
  if (!refusal) return false;
  base::error(EXPORT_TARGET, "Failed to export SVG: {}", *refusal);
  return true;
}

std::string export_svg(Session& s, paint::TextLayout& text, const std::optional<std::vector<ShapeId>>& shapes) {
  std::optional<Document> selection;
  if (shapes) selection = selection_document(s, *shapes);
  if (selection) {
    DocIndex index;
    index.view(*selection);
    if (refuses_svg(*selection, index, {}, text)) return {};
    drop_frame_lists(s);
    editor::present::Presentation presentation;
    return export_::svg::render_svg(s.theme, text, *selection, index, {}, presentation);
  }
  s.index.view(s.on_view());
  if (refuses_svg(s.on_view(), s.index, s.path.ids, text)) return {};
  drop_frame_lists(s);
  return export_::svg::render_svg(s.theme, text, s.on_view(), s.index, s.path.ids, s.presentation, &s.drawn_routes);
}

}  // namespace

ExportedFile export_content(Session& s, paint::TextLayout& text, std::uint8_t format,
                            const std::optional<std::vector<ShapeId>>& shapes) {
  switch (static_cast<ExportFormat>(format)) {
    case ExportFormat::Pdf:
      // The PDF covers the whole document on view; a selection is not used.
      return exported::Pdf{export_pdf(s, text)};
    case ExportFormat::Png:
      return exported::Png{export_svg(s, text, shapes)};
    case ExportFormat::Svg:
      break;
  }
  return exported::Svg{export_svg(s, text, shapes)};
}

std::vector<std::uint8_t> pdf_bytes(std::expected<std::vector<std::uint8_t>, export_::pdf::ExportError> result) {
  if (!result) {
    base::error(EXPORT_TARGET, "Failed to export PDF: {}", result.error().message());
    return {};
  }
  return std::move(*result);
}

void hands_back(Session& s, Handoff handoff) { s.handoffs.push_back(std::move(handoff)); }

}  // namespace tavrendol::kernel
