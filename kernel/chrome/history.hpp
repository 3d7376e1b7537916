#pragma once
// The history panel's rows and the note on where the document landed when a
// frame moved its head.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/facade/doc.hpp"
#include "store/history/row.hpp"

namespace tavrendol::kernel::chrome {

// One row per revision, from the container's manifest rows or from the
// in-memory history's commits, each with its tags.
std::vector<store::history::Row> history_rows(const store::facade::Doc& history);

// None when the head is still `head_before`. Otherwise "Move — rev 12" with
// the label of the trail's newest undo entry, or "Rev 12" when the trail has
// none or its revision has no label.
std::optional<std::string> landed(const store::facade::Doc& history, std::uint64_t head_before);

}  // namespace tavrendol::kernel::chrome
