/*
 * Names the causes of view steps, rebuilds a session's undo stack from a document trail, and feeds
 * and steps that stack through the generic undoer.
 */
#include "tools/history/undo_stack.hpp"

#include "editor/model/import.hpp"

namespace tavrendol::tools::history {

std::string_view label(Cause cause) noexcept {
  switch (cause) {
    case Cause::CameraMove:
      return "the camera move";
    case Cause::ZoomToFit:
      return "zoom to fit";
    case Cause::Focus:
      return "the focus";
    case Cause::ChangeOfScope:
      return "the change of scope";
    case Cause::Edit:
      return "the edit";
    case Cause::Rename:
      return "the rename";
  }
  // Reached only for a value outside the listed enumerators.
  return "the camera move";
}

// Example: four standings r0–r3 with one entry in trail.undo give top 1. All four are pushed, then
// the loop runs for i=4 and i=3, undoing r3 and then r2. That leaves undos [r0, r1] and redos [r3,
// r2].
UndoStack UndoStack::reconstructed(const doc::Trail& trail, const State& state) {
  const std::vector<doc::Rev> standings = trail.standings();
  UndoStack stack;
  State at = state;
  for (doc::Rev rev : standings) {
    at.rev = rev;
    stack.undoer_.add_undo(at);
  }
  // Stepping back from the newest redo standing to the one after the top
  // leaves the top as the last undo point and the redo standings on the redo
  // points, the nearest last.
  const std::size_t top = trail.undo.size();
  for (std::size_t i = standings.size(); i > top + 1; --i) {
    at.rev = standings[i - 1];
    stack.undoer_.undo(at);
  }
  return stack;
}

// The feed runs first so that a new state drops stale redo points. Each push is skipped when the
// last point already stands at that state, so a before equal to the last point adds nothing.
void UndoStack::edited(Duration now, const State& before, const State& after) {
  undoer_.feed_state(now, after);
  undoer_.add_undo(before);
  undoer_.add_undo(after);
}

// The landing is copied out because the undoer's pointer lives only until its next change.
std::optional<State> UndoStack::peek(bool redo, const State& current) const {
  const State* landing = redo ? undoer_.peek_redo(current) : undoer_.peek_undo(current);
  if (!landing) return std::nullopt;
  return *landing;
}

std::optional<State> UndoStack::step(bool redo, const State& current) {
  const State* landing = redo ? undoer_.redo(current) : undoer_.undo(current);
  if (!landing) return std::nullopt;
  return *landing;
}

std::string Rename::label(std::string_view from, std::string_view to) {
  std::string out = "Rename document “";
  out += editor::model::file_stem(from);
  out += "” to “";
  out += editor::model::file_stem(to);
  out += "”";
  return out;
}

}  // namespace tavrendol::tools::history
