/*
 * Builds the history panel's rows from the document's history source and tags, and composes the
 * note for a moved head.
 */
#include "kernel/chrome/history.hpp"

#include <fmt/format.h>

#include "store/history/rows.hpp"

namespace tavrendol::kernel::chrome {

std::vector<store::history::Row> history_rows(const store::facade::Doc& history) {
  return store::history::rows(history.history_source(), history.tags());
}

std::optional<std::string> landed(const store::facade::Doc& history, std::uint64_t head_before) {
  const std::uint64_t head = history.head().rev().value;
  if (head == head_before) return std::nullopt;
  const auto& undo = history.trail().undo;
  // The label is looked up at the newest undo entry's revision; with an empty trail or no label,
  // the note shows only the head number.
  if (!undo.empty()) {
    if (std::optional<std::string_view> label = history.label_at(undo.back().rev))
      return fmt::format("{} — rev {}", *label, head);
  }
  return fmt::format("Rev {}", head);
}

}  // namespace tavrendol::kernel::chrome
