#pragma once
// The size check that every picked image or icon passes before it is placed.
// Payloads ride the commit log and every revision that holds them, so the
// editor refuses to place artwork beyond a fixed size instead of letting the
// history swell.

#include <cstddef>
#include <string_view>

#include "doc/asset.hpp"
#include "doc/fold_error.hpp"

namespace tavrendol::editor::edit {

// A fixed text that hosts filter logs on, kept though the code moved.
inline constexpr std::string_view ARTWORK_TARGET = "tavrendol_editor::edit::lower";

// The largest payload placed, in bytes: the largest asset a fold takes
// (4 MiB), so that a payload placed is never one the commit then refuses.
inline constexpr std::size_t ARTWORK_LIMIT = doc::ASSET_LIMIT;

// True when the payload is at most ARTWORK_LIMIT bytes; otherwise logs an
// ERROR naming the payload by `what` ("the picked image") and answers false.
bool asset_within_limit(const doc::Asset& asset, std::string_view what);

}  // namespace tavrendol::editor::edit
