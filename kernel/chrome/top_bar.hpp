#pragma once
// The top bar: which revision is on view and how old it is, the head, the
// document's name and the opened path, what the next undo and redo would do,
// and where the document is kept.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "kernel/chrome/scope_path.hpp"
#include "kernel/chrome/storage.hpp"
#include "store/history/row.hpp"

namespace tavrendol::kernel::chrome {

// What one undo or redo step would do: its kind (0 a document edit, 1 a
// rename of the document only, 2 a view change only) and its label.
struct Consequence {
  std::string label;
  std::uint8_t situation = 0;
  friend bool operator==(const Consequence&, const Consequence&) = default;
};

// The situation byte of a step that cannot be taken.
inline constexpr std::uint8_t NOTHING_TO_STEP = 3;

inline std::uint8_t situation_of(const std::optional<Consequence>& step) noexcept {
  return step ? step->situation : NOTHING_TO_STEP;
}

struct TopBar {
  std::optional<std::uint64_t> viewed;
  // `Row::since` of the viewed revision's row; empty when nothing is viewed
  // or the row is missing.
  std::string age;
  std::uint64_t head = 0;
  std::string name;
  ScopePath path;
  std::optional<Consequence> undo;
  std::optional<Consequence> redo;
  bool not_writing = false;
  StorageState storage = StorageState::InMemory;

  friend bool operator==(const TopBar&, const TopBar&) = default;
};

struct TopBarInput {
  std::optional<std::uint64_t> viewed;
  std::span<const store::history::Row> rows;
  // Wall time in milliseconds since the epoch.
  std::uint64_t now = 0;
  std::string name = {};
  ScopePath path = {};
  std::optional<Consequence> undo = {};
  std::optional<Consequence> redo = {};
};

TopBar top_bar(const store::facade::Doc& history, TopBarInput input);

}  // namespace tavrendol::kernel::chrome
