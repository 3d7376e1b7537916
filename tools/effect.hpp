#pragma once
// Requests that only the shell can carry out: pickers, import, search and
// document management. The engine never applies an effect; the kernel hands
// it out in the frame's view. The tag is the index in `Effect::Case`.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "doc/id.hpp"

namespace tavrendol::tools {

namespace effect {
// 0: pick an icon for the block ("Add icon", "Replace icon").
struct AddIcon {
  doc::BlockId block;
  friend bool operator==(const AddIcon&, const AddIcon&) = default;
};
// 1: pick an image to place.
struct AddImage {
  friend bool operator==(const AddImage&, const AddImage&) = default;
};
// 2: pick an accent for the target (an accent target code and an id).
struct Accent {
  std::uint32_t target = 0;
  std::uint32_t id = 0;
  friend bool operator==(const Accent&, const Accent&) = default;
};
// 3: pick a direction for the pins.
struct PinType {
  std::vector<doc::PinId> pins;
  friend bool operator==(const PinType&, const PinType&) = default;
};
// 4
struct Import {
  friend bool operator==(const Import&, const Import&) = default;
};
// 5
struct Search {
  friend bool operator==(const Search&, const Search&) = default;
};
// 6
struct NewDocument {
  friend bool operator==(const NewDocument&, const NewDocument&) = default;
};
// 7: the document's new name, owed to its container.
struct RenameDocument {
  std::string name;
  friend bool operator==(const RenameDocument&, const RenameDocument&) = default;
};
// 8
struct PickFile {
  friend bool operator==(const PickFile&, const PickFile&) = default;
};
// 9
struct OpenRecent {
  std::string name;
  friend bool operator==(const OpenRecent&, const OpenRecent&) = default;
};
}  // namespace effect

struct Effect {
  using Case = std::variant<effect::AddIcon, effect::AddImage, effect::Accent, effect::PinType, effect::Import,
                            effect::Search, effect::NewDocument, effect::RenameDocument, effect::PickFile,
                            effect::OpenRecent>;
  Case value;

  Effect() = default;
  template <class C>
    requires std::is_constructible_v<Case, C&&> && (!std::is_same_v<std::remove_cvref_t<C>, Effect>)
  Effect(C&& c) : value(std::forward<C>(c)) {}  // NOLINT: every case is an effect

  // 0 to 9.
  std::uint32_t tag() const noexcept { return static_cast<std::uint32_t>(value.index()); }

  friend bool operator==(const Effect&, const Effect&) = default;
};

// The text form: the case's name ("AddIcon", "Search", …).
std::string_view name(const Effect& effect) noexcept;

}  // namespace tavrendol::tools
