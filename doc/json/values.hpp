#pragma once
// JSON forms of the small enumerations: the name of the case as a string,
// read from the name or from the one-member object {"Name":null}.

#include <array>
#include <string_view>

#include "doc/json/codec.hpp"
#include "doc/values.hpp"

namespace tavrendol::doc::json {

inline constexpr std::array<std::string_view, 2> PIN_SIDE_NAMES{"West", "East"};
inline constexpr std::array<std::string_view, 3> LABEL_SIDE_NAMES{"Top", "Center", "Bottom"};
inline constexpr std::array<std::string_view, 9> ROLE_NAMES{"Accent0", "Accent1", "Accent2", "Accent3", "Accent4",
                                                            "Accent5", "Accent6", "Accent7", "Accent8"};
inline constexpr std::array<std::string_view, 3> PIN_DIR_NAMES{"Input", "InOut", "Output"};

template <>
struct Codec<PinSide> : UnitEnum<PinSide, PIN_SIDE_NAMES> {};
template <>
struct Codec<LabelSide> : UnitEnum<LabelSide, LABEL_SIDE_NAMES> {};
template <>
struct Codec<Role> : UnitEnum<Role, ROLE_NAMES> {};
template <>
struct Codec<PinDir> : UnitEnum<PinDir, PIN_DIR_NAMES> {};

}  // namespace tavrendol::doc::json
