/*
 * Assembles the top bar from the history and the shell's input, moving the input's name, path and
 * undo and redo steps into the result.
 */
#include "kernel/chrome/top_bar.hpp"

namespace tavrendol::kernel::chrome {

TopBar top_bar(const store::facade::Doc& history, TopBarInput input) {
  TopBar bar;
  bar.viewed = input.viewed;
  if (input.viewed) {
    // A linear scan for the viewed revision's row; if no row matches, the age stays empty.
    for (const store::history::Row& row : input.rows) {
      if (row.rev != *input.viewed) continue;
      bar.age = row.since(input.now);
      break;
    }
  }
  bar.head = history.head().rev().value;
  bar.name = std::move(input.name);
  bar.path = std::move(input.path);
  bar.undo = std::move(input.undo);
  bar.redo = std::move(input.redo);
  bar.not_writing = not_writing(history);
  bar.storage = storage_state(history, input.viewed.has_value());
  return bar;
}

}  // namespace tavrendol::kernel::chrome
