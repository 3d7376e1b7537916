#include "kernel/chrome/history.hpp"

#include <fmt/format.h>

#include "store/history/rows.hpp"

namespace tavrendol::kernel::chrome {

std::vector<store::history::Row> history_rows(const store::facade::Doc& doc) {
  return store::history::rows(doc.history_source(), doc.tags());
}

std::optional<std::string> landed(const store::facade::Doc& doc, std::uint64_t head_before) {
  const std::uint64_t head = doc.head().rev().value;
  if (head == head_before) return std::nullopt;
  const auto& undo = doc.trail().undo;
  if (!undo.empty()) {
    if (std::optional<std::string_view> label = doc.label_at(undo.back().rev))
      return fmt::format("{} — rev {}", *label, head);
  }
  return fmt::format("Rev {}", head);
}

}  // namespace tavrendol::kernel::chrome
