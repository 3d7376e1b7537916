// The named edits of words, accents and captions: wire labels and names,
// pin names, types and tags, titles, type labels, text box contents and the
// accent of any record. Pin words are guarded by their block's lock; the
// other records' own edits decide for themselves.

#include <optional>
#include <string_view>

#include "base/utf8.hpp"
#include "doc/ops.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/edit/naming.hpp"

namespace tavrendol::editor::drawing {

namespace {

using doc::CommitBuilder;
using doc::RouteLabelId;
using doc::Delete;
using doc::RouteLabelOp;
using doc::RouteOp;
using doc::Update;
using edit::AccentTarget;
using edit::CaptionTarget;
using edit::TitleTarget;

// Maps each `RoleTarget` one to one onto `AccentTarget`; the trailing return handles only a value
// outside the enumerators, mapping it to `Block`.
AccentTarget accent_target(RoleTarget target) noexcept {
  switch (target) {
    case RoleTarget::Block: return AccentTarget::Block;
    case RoleTarget::Pin: return AccentTarget::Pin;
    case RoleTarget::Route: return AccentTarget::Route;
    case RoleTarget::Area: return AccentTarget::Area;
    case RoleTarget::Text: return AccentTarget::Text;
  }
  return AccentTarget::Block;
}

}  // namespace

void Drawing::place_route_label(RouteLabelId label, doc::FracVal pos) {
  author(present::EditName::PlaceRouteLabel, [&](const doc::Document& document, CommitBuilder& builder) {
    const doc::RouteLabel* found = document.route_label(label);
    // Nothing is pushed when the label is gone or already sits at `pos`.
    if (found == nullptr || found->pos == pos) return;
    builder.push(RouteLabelOp{label, Update<doc::RouteLabelUpdate>{
                                         doc::route_label_update::Pos{pos}}});
  });
}

void Drawing::rename_pin(doc::PinId pin, std::string_view name, std::uint32_t min_width) {
  author(present::EditName::RenamePin, [&](const doc::Document& document, CommitBuilder& builder) {
    // The pin edit runs only when `pin_guard` passes for the document inside the step; otherwise
    // the builder stays empty. `min_width` is handed on unchanged.
    if (pin_guard(document, pin)) edit::rename_pin(document, pin, name, min_width, builder);
  });
}

void Drawing::retype_pin(doc::PinId pin, std::string_view type_name, std::uint32_t min_width) {
  author(present::EditName::RetypePin, [&](const doc::Document& document, CommitBuilder& builder) {
    // Guarded the same way as `rename_pin`.
    if (pin_guard(document, pin)) edit::retype_pin(document, pin, type_name, min_width, builder);
  });
}

void Drawing::set_pin_tag(doc::PinId pin, std::string_view tag) {
  author(present::EditName::SetPinTag, [&](const doc::Document& document, CommitBuilder& builder) {
    if (pin_guard(document, pin)) edit::set_tag(document, pin, tag, builder);
  });
}

void Drawing::set_type_label_text(doc::BlockId block, std::string_view text) {
  author(present::EditName::SetTypeLabelText, [&](const doc::Document& document, CommitBuilder& builder) {
    // No pin guard here; `edit::rename_type` decides for itself.
    edit::rename_type(document, block, text, builder);
  });
}

void Drawing::set_title_text(model::ShapeKind kind, std::uint32_t id, std::string_view text) {
  TitleTarget target;
  // Only blocks and areas take a title here; any other kind returns before authoring anything.
  switch (kind) {
    case model::ShapeKind::Block: target = TitleTarget::Block; break;
    case model::ShapeKind::Area: target = TitleTarget::Area; break;
    default: return;
  }
  author(present::EditName::SetTitleText, [&](const doc::Document& document, CommitBuilder& builder) {
    edit::rename_title(document, target, id, text, builder);
  });
}

void Drawing::set_text_box_content(doc::TextId text, std::string_view content) {
  author(present::EditName::SetTextBoxContent, [&](const doc::Document& document, CommitBuilder& builder) {
    edit::edit_text(document, text, content, builder);
  });
}

void Drawing::set_route_name(doc::RouteId route, RouteLabelId label, std::string_view name) {
  // A non-blank name, as `base::is_blank` judges it, renames `route` directly; a blank one clears
  // through the label instead.
  if (!base::is_blank(name)) {
    author(present::EditName::SetRouteName, [&](const doc::Document& document, CommitBuilder& builder) {
      edit::rename_route(document, route, name, builder);
    });
    return;
  }
  // Clearing: the label goes, and the route it labels (which need not be
  // the one passed in) loses its name.
  author(present::EditName::SetRouteName, [&](const doc::Document& document, CommitBuilder& builder) {
    const doc::RouteLabel* found = document.route_label(label);
    if (found == nullptr) return;
    // The owner is read from the label before its deletion is pushed. The route update follows
    // only when that route exists and still has a name, so clearing an unnamed route deletes just
    // the label.
    const doc::RouteId owner = found->owner;
    builder.push(RouteLabelOp{label, Delete{}});
    const doc::Route* labelled = document.route(owner);
    if (labelled == nullptr || labelled->name.empty()) return;
    builder.push(RouteOp{owner, Update<doc::RouteUpdate>{doc::route_update::Name{}}});
  });
}

void Drawing::set_role(RoleTarget target, std::uint32_t id, std::optional<std::uint8_t> requested) {
  const AccentTarget accent = accent_target(target);
  // Widens the 8-bit accent to the 32 bits `edit::set_accent` takes: 5 becomes 5u, and an empty
  // request stays empty.
  const std::optional<std::uint32_t> wanted =
      requested ? std::optional<std::uint32_t>(*requested) : std::optional<std::uint32_t>();
  author(present::EditName::SetRole, [&](const doc::Document& document, CommitBuilder& builder) {
    edit::set_accent(document, accent, id, wanted, builder);
  });
}

void Drawing::place_title(model::ShapeKind kind, std::uint32_t id, std::optional<doc::LabelSide> side, float offset) {
  CaptionTarget target;
  // Same kind filter as `set_title_text`.
  switch (kind) {
    case model::ShapeKind::Block: target = CaptionTarget::BlockTitle; break;
    case model::ShapeKind::Area: target = CaptionTarget::AreaTitle; break;
    default: return;
  }
  author(present::EditName::PlaceTitle, [&](const doc::Document& document, CommitBuilder& builder) {
    // The float offset is widened to double and turned into a `FracVal` through `from_canvas`
    // inside the step.
    const auto fixed = doc::FracVal::from_canvas(static_cast<double>(offset));
    edit::place_label(document, target, id, fixed, side, builder);
  });
}

// The parameters run offset before side, unlike `place_title`; `block.value` passes the raw
// identifier on.
void Drawing::place_type_label(doc::BlockId block, float offset, std::optional<doc::LabelSide> side) {
  author(present::EditName::PlaceTypeLabel, [&](const doc::Document& document, CommitBuilder& builder) {
    const auto fixed = doc::FracVal::from_canvas(static_cast<double>(offset));
    edit::place_label(document, CaptionTarget::BlockTypeLabel, block.value, fixed, side, builder);
  });
}

}  // namespace tavrendol::editor::drawing
