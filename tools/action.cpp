/*
 * Gives actions and effects their names for log and error texts, and reads an action's one-byte
 * argument. Both name tables are looked up by position: an action's operation number indexes
 * ACTION_NAMES, and an effect's variant index indexes EFFECT_NAMES. So each table's order must
 * follow the case order of its variant, or names will be reported against the wrong cases.
 */
#include "tools/action.hpp"

#include <array>

#include "base/overloaded.hpp"
#include "tools/effect.hpp"

namespace tavrendol::tools {

namespace {

// Indexed by operation number, so the names follow Action::Case's order; more names than
// ACTION_OP_COUNT would not compile.
constexpr std::array<std::string_view, ACTION_OP_COUNT> ACTION_NAMES = {
    "SwitchTool",     "RouterDiagnostics", "FrameRateDiagnostics", "LabelRoute",  "EditTarget",
    "Stamp",          "Delete",            "CopyShapes",           "CopyPins",    "CutShapes",
    "CutPins",        "SetPinsTagHidden",  "SetShapeTagHidden",    "FlipLeftRight", "FlipUpDown",
    "LockPins",       "Paste",             "ExpandBlock",          "Zoom",        "SetPath",
    "SetAccent",      "SetPinsKind",       "GoUp",                 "Acknowledge", "FitToRect",
    "NavSelect",      "Undo",              "Redo",                 "Nudge",       "FitContent",
    "Export",         "SetIcon",           "PlaceImage",           "Reroute",     "RerouteBlock",
    "ViewRev",        "ViewHead",          "PaintIn",              "TagRev",
};

// Sized by Effect::Case's case count and indexed by the held case's variant index, so the names
// follow that variant's order.
constexpr std::array<std::string_view, std::variant_size_v<Effect::Case>> EFFECT_NAMES = {
    "AddIcon", "AddImage", "Accent", "PinType", "Import", "Search", "NewDocument", "RenameDocument", "PickFile",
    "OpenRecent",
};

}  // namespace

// Each listed case yields its own byte field, e.g. Zoom{out = 1} gives 1 and SetPinsKind{dir = 2}
// gives 2; every other case falls to the generic lambda and yields 0.
std::uint8_t Action::argument() const noexcept {
  return std::visit(base::Overloaded{
                        [](const action::SwitchTool& a) { return a.kind; },
                        [](const action::Stamp& a) { return a.kind; },
                        [](const action::SetPinsTagHidden& a) { return a.hide; },
                        [](const action::SetShapeTagHidden& a) { return a.hide; },
                        [](const action::LockPins& a) { return a.offered; },
                        [](const action::Zoom& a) { return a.out; },
                        [](const action::SetAccent& a) { return a.has_role; },
                        [](const action::SetPinsKind& a) { return a.dir; },
                        [](const action::NavSelect& a) { return a.extend; },
                        [](const action::Export& a) { return a.format; },
                        [](const action::TagRev& a) { return a.remove; },
                        [](const auto&) { return std::uint8_t{0}; },
                    },
                    value);
}

// Any op from 39 up, including ACT_EFFECT and ACT_NONE, gets "?" instead of indexing past the
// table.
std::string_view action_op_name(std::uint8_t op) noexcept {
  return op < ACTION_NAMES.size() ? ACTION_NAMES[op] : std::string_view{"?"};
}

std::string_view name(const Action& action) noexcept { return action_op_name(action.op()); }

// The table is sized by the variant's case count, so the index of a held case falls within it.
std::string_view name(const Effect& effect) noexcept { return EFFECT_NAMES[effect.value.index()]; }

}  // namespace tavrendol::tools
