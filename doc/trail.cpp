/*
 * Implements the trail's bookkeeping. record pushes each step onto one stack and, for undo and
 * redo, takes the named entry off the other, moving the top to that entry's previous revision.
 * ready looks only at a stack's last entry, and standings flattens both stacks and the top into
 * history order.
 */
#include "doc/trail.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/overloaded.hpp"

namespace tavrendol::doc {

namespace {

// Takes the entry named `rev` off the stack, searching from the top down;
// its previous revision becomes the top. A name the stack does not hold
// leaves the top where it was.
void take(std::vector<Entry>& stack, Rev rev, Rev& top) {
  // Reverse iterators search from the newest entry, so of two entries with the same rev the later
  // one is taken.
  auto found = std::find_if(stack.rbegin(), stack.rend(), [&](const Entry& e) { return e.rev == rev; });
  if (found == stack.rend()) return;
  top = found->previous;
  // base() of the next reverse iterator is the forward iterator to the found element itself.
  stack.erase(std::next(found).base());
}

}  // namespace

std::string UndoRefusal::message() const {
  return std::visit(base::Overloaded{
                        [](undo_refusal::Spent) { return std::string("nothing stands ready to be taken back"); },
                        [](undo_refusal::Stale s) {
                          return fmt::format("the step names a rev this trail no longer holds on top ({})",
                                             debug_string(s.top));
                        },
                    },
                    value);
}

std::string debug_string(const UndoRefusal& refusal) {
  return std::visit(base::Overloaded{
                        [](undo_refusal::Spent) { return std::string("Spent"); },
                        [](undo_refusal::Stale s) { return "Stale { top: " + debug_string(s.top) + " }"; },
                    },
                    refusal.value);
}

void Trail::record(Rev rev, TrailStep step, Rev named) {
  switch (step) {
    case TrailStep::Edit:
      redo.clear();
      // Pushed before top changes, so the pair records the revision this edit replaced.
      undo.push_back({rev, top});
      top = rev;
      return;
    case TrailStep::Undo:
      // Pushed before take moves the top, so the redo pair keeps the top this undo replaced; it is
      // pushed even when the undo stack lacks the named entry.
      redo.push_back({rev, top});
      take(undo, named, top);
      return;
    case TrailStep::Redo:
      undo.push_back({rev, top});
      take(redo, named, top);
      return;
  }
}

std::expected<Entry, UndoRefusal> Trail::ready(Rev named, bool forward) const {
  const std::vector<Entry>& stack = forward ? redo : undo;
  if (stack.empty()) return std::unexpected(UndoRefusal{undo_refusal::Spent{}});
  if (stack.back().rev != named) return std::unexpected(UndoRefusal{undo_refusal::Stale{stack.back().rev}});
  return stack.back();
}

std::vector<Rev> Trail::standings() const {
  std::vector<Rev> out;
  out.reserve(undo.size() + 1 + redo.size());
  for (const Entry& e : undo) out.push_back(e.previous);
  out.push_back(top);
  // Redo entries are walked newest first, so the most recently undone state comes right after the
  // top.
  for (auto e = redo.rbegin(); e != redo.rend(); ++e) out.push_back(e->previous);
  return out;
}

}  // namespace tavrendol::doc
