#include "editor/present/gesture.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/debug.hpp"
#include "base/overloaded.hpp"
#include "doc/fold_error.hpp"
#include "editor/drawing/services.hpp"
#include "editor/model/units.hpp"
#include "editor/present/edit_names.hpp"

namespace tavrendol::editor::present {

using doc::DocIndex;
using doc::Document;

Gesture Gesture::open(edit::Label label, bool read_only) {
  Gesture g;
  g.label = std::move(label);
  g.read_only = read_only;
  return g;
}

DocIndex::View Gesture::view(const Document& head, const DocIndex& head_index) const {
  if (staged && staged->index.stamp == staged->document.stamp()) return {staged->document, staged->index};
  return {head, head_index};
}

bool Gesture::withheld(std::string_view edit_name) const {
  if (!read_only) return false;
  base::event_with_fields(base::Level::Debug, EDIT_TARGET, "withheld: the session is read-only", "edit={}", edit_name);
  return true;
}

namespace {

// The kind word of the first record the operations create under the zero
// identifier, which a kind's minting gives once it has no identifiers left.
std::optional<std::string_view> created_under_zero(std::span<const doc::OpCodes> ops) {
  for (const doc::OpCodes& op : ops) {
    const std::optional<std::string_view> word = std::visit(
        base::Overloaded{
            [](const doc::DocumentUpdate&) -> std::optional<std::string_view> { return std::nullopt; },
            [](const doc::AssetOp&) -> std::optional<std::string_view> { return std::nullopt; },
            [](const auto& record_op) -> std::optional<std::string_view> {
              using Op = std::remove_cvref_t<decltype(record_op)>;
              if (!record_op.id.is_none() || !std::holds_alternative<doc::Create<typename Op::Record>>(
                                                  record_op.crud))
                return std::nullopt;
              return Op::Kind::word;
            },
        },
        op);
    if (word) return word;
  }
  return std::nullopt;
}

bool outside_extent(const doc::FoldError& error) {
  return std::holds_alternative<doc::fold_error::RecordOutOfExtent>(error.value);
}

}  // namespace

bool Gesture::conclude(const Document& head, const DocIndex& head_index, std::string_view edit_name,
                       std::size_t before) {
  // Edit functions only append; one that dropped operations is read as
  // having appended nothing rather than walking past the end.
  before = std::min(before, builder.ops.size());
  if (builder.ops.size() == before) {
    base::event_with_fields(base::Level::Debug, EDIT_TARGET, "declined", "edit={}", edit_name);
    return false;
  }
  // The whole step goes, not the one record: a paste that cannot give each
  // of its records an identifier of its own pastes nothing.
  if (const std::optional<std::string_view> word =
          created_under_zero(std::span(builder.ops).subspan(before))) {
    builder.ops.erase(builder.ops.begin() + static_cast<std::ptrdiff_t>(before), builder.ops.end());
    base::event_with_fields(base::Level::Warn, EDIT_TARGET, "refused: no identifiers left", "edit={} kind={}",
                           edit_name, *word);
    notices.push_back(fmt::format("The diagram has no {} identifiers left: the edit was not made", *word));
    return false;
  }
  if (base::enabled(base::Level::Debug, EDIT_TARGET)) {
    // Only for the log: a paste of many records narrates each of them.
    std::string ops = "[";
    for (std::size_t i = before; i < builder.ops.size(); ++i) {
      if (i > before) ops += ", ";
      ops += base::debug_string(doc::narrate(builder.ops[i]));
    }
    ops += ']';
    base::event_with_fields(base::Level::Debug, EDIT_TARGET, "authored", "edit={} ops={}", edit_name, ops);
  }
  const std::optional<doc::FoldError> refused = restage(head, head_index);
  if (refused && outside_extent(*refused)) {
    // The store would write the revision, and it would never read back: the
    // step goes, and the prediction stays the one of the steps before it.
    builder.ops.erase(builder.ops.begin() + static_cast<std::ptrdiff_t>(before), builder.ops.end());
    base::event_with_fields(base::Level::Warn, EDIT_TARGET, "refused: outside the document's extent",
                            "edit={} why={}", edit_name, refused->message());
    const bool settling = edit_name == present::edit_name(EditName::SolveRider);
    notices.push_back(fmt::format("{}: {}", settling ? "The wires were left as they were" : "The edit was not made",
                                  refused->message()));
    return false;
  }
  return true;
}

std::optional<doc::FoldError> Gesture::restage(const Document& head, const DocIndex& head_index) {
  base::Span span(base::Level::Info, GESTURE_TARGET, "restage", "ops={}", static_cast<std::uint64_t>(builder.ops.size()));
  // Always from the head and every operation: the prediction is never
  // patched, so it cannot drift from what the store will fold.
  auto predicted = head.try_apply(builder.ops);
  if (!predicted) {
    if (!outside_extent(predicted.error())) {
      base::error(GESTURE_TARGET, "the gesture's own prediction was refused: {}", predicted.error().message());
    }
    return std::move(predicted.error());
  }
  DocIndex index;
  {
    base::Span indexing(base::Level::Info, GESTURE_TARGET, "doc_index");
    index = DocIndex::following(head_index, *predicted);
  }
  staged = std::make_unique<const Staged>(Staged{std::move(index), std::move(*predicted), builder.ops.size()});
  return std::nullopt;
}

doc::Allocator Gesture::raised_ids(const Document& head) const {
  doc::Allocator raised = ids;
  raised.raise_to(staged ? staged->document.allocator() : head.allocator());
  return raised;
}

bool Gesture::changes_nothing(const Document& head) const {
  if (!staged || staged->ops != builder.ops.size()) return false;
  const doc::Lineage* lineage = staged->document.lineage();
  return lineage != nullptr && lineage->from == head.stamp() && staged->document.changed_nothing();
}

std::optional<doc::Commit> Gesture::seal(std::string label_text) {
  Gesture taken = std::move(*this);
  *this = Gesture::open(edit::Label::verb("Idle"), taken.read_only);
  notices = std::move(taken.notices);
  auto commit = std::move(taken.builder).seal();
  if (!commit) return std::nullopt;
  return std::move(*commit).relabelled(std::move(label_text));
}

std::optional<Sealed> seal(const Document& head, DocIndex& index, std::span<const doc::BlockId> scope,
                           Presentation& presentation, Gesture& gesture) {
  base::Span span(base::Level::Info, GESTURE_TARGET, "seal");
  if (gesture.builder.ops.empty()) return std::nullopt;

  // Worded before the rider step: the wires it settles never change the
  // label, and the operations are read against the document before them.
  std::string label_text = gesture.label.describing(index.view(head), gesture.builder.ops);

  const DocIndex::View head_view = index.view(head);
  // The gesture's own operations, not a copy: the rider reads them before it
  // appends its own (a paste of many records holds as many operations).
  const std::size_t count = gesture.builder.ops.size();
  const std::span<const doc::OpCodes> written(gesture.builder.ops);
  // Where the touched blocks stood before the gesture, once per operation;
  // blocks the gesture created were nowhere.
  std::vector<geom::Rect> before;
  for (const auto& op : written) {
    const auto* block_op = std::get_if<doc::BlockOp>(&op);
    if (block_op == nullptr) continue;
    if (const auto* block = head.block(block_op->id)) before.push_back(model::to_canvas(block->rect));
  }

  std::optional<geom::Rect> rider_region;
  std::optional<doc::DocStamp> ridden;
  constexpr std::string_view RIDER = edit_name(EditName::SolveRider);
  if (!gesture.withheld(RIDER)) {
    base::Span author(base::Level::Info, GESTURE_TARGET, "author", "label={}", RIDER);
    const DocIndex::View predicted = gesture.view(head, head_view.index);
    const doc::DocStamp read = predicted.document.stamp();
    rider_region = widget::ride(predicted, scope, presentation, widget::WrittenGesture{written, before},
                                gesture.builder);
    gesture.conclude(head, head_view.index, RIDER, count);
    // What the rider read is the commit's value when it was the prediction
    // of every operation and the rider added none of its own.
    const bool whole = gesture.staged != nullptr && gesture.staged->ops == count &&
                       gesture.staged->document.stamp() == read;
    if (whole && gesture.builder.ops.size() == count) ridden = read;
  }

  if (gesture.changes_nothing(head)) {
    base::event_with_fields(base::Level::Debug, EDIT_TARGET, "dropped: the document is left as it was", "ops={}",
                            static_cast<std::uint64_t>(gesture.builder.ops.size()));
    (void)gesture.seal(std::string());
    return std::nullopt;
  }

  auto commit = gesture.seal(std::move(label_text));
  if (!commit) return std::nullopt;
  return Sealed{std::move(*commit), rider_region, ridden};
}

}  // namespace tavrendol::editor::present
