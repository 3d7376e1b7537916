#pragma once
// The size check that every picked image or icon passes before it is placed.
// Payloads ride the commit log and every revision that holds them, so the
// editor refuses to place artwork beyond a fixed size instead of letting the
// history swell.

#include <cstddef>
#include <string_view>

#include "doc/asset.hpp"

namespace tavrendol::editor::edit {

inline constexpr std::string_view ARTWORK_TARGET = "tavrendol_editor::edit::lower";

// The largest payload placed, in bytes (4 MiB).
inline constexpr std::size_t ARTWORK_LIMIT = 4194304;

// True when the payload is at most ARTWORK_LIMIT bytes; otherwise logs an
// ERROR naming the payload by `what` ("the picked image") and answers false.
bool asset_within_limit(const doc::Asset& asset, std::string_view what);

}  // namespace tavrendol::editor::edit
