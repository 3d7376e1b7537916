#pragma once
// The edit cycle of a block: the fixed order in which the advance answer of
// an edit field walks a block's texts (its title, its type label, then each
// pin's words), so that a block, its type and all its pins can be named in
// one go; and the text tool for an edit target.

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/frame.hpp"
#include "tools/tool.hpp"

namespace tavrendol::tools::create {

// Codes of what an edit target names.
namespace target {
// 0 to 5: a shape's title, the code being the shape's kind.
inline constexpr std::uint32_t BLOCK_TITLE = 0;
inline constexpr std::uint32_t TYPE_LABEL = 6;
inline constexpr std::uint32_t PIN_NAME = 7;
inline constexpr std::uint32_t PIN_TYPE = 8;
inline constexpr std::uint32_t PIN_TAG = 9;
inline constexpr std::uint32_t TEXT_BOX = 10;
inline constexpr std::uint32_t NONE = 11;
}  // namespace target

// One text that an edit field can open on: a code (above) and the id of the
// record it belongs to.
struct EditTarget {
  std::uint32_t kind = target::NONE;
  std::uint32_t id = 0;
  friend bool operator==(const EditTarget&, const EditTarget&) = default;
};

// The block's texts in cycle order; empty when the block is not shown here.
std::vector<EditTarget> edit_cycle(const editor::drawing::DrawingView& drawing, doc::BlockId block);
// The entry after the first one equal to `current`, wrapping round; the
// none target when `current` is not in the cycle.
EditTarget next_target(const editor::drawing::DrawingView& drawing, doc::BlockId block, EditTarget current);
// The tool for the target (code and id both unchecked); none when the code
// names nothing, the record is missing or cannot be edited.
std::optional<Tool> tool_for_target(const editor::drawing::DrawingView& drawing, std::uint32_t code, std::uint32_t id);
inline std::optional<Tool> tool_for_target(const editor::drawing::DrawingView& drawing, EditTarget target) {
  return tool_for_target(drawing, target.kind, target.id);
}
// The tool for the target after `current`; none when there is no next
// target or no tool for it.
std::optional<Transition> advance(const editor::drawing::DrawingView& drawing, doc::BlockId block, EditTarget current);

}  // namespace tavrendol::tools::create
