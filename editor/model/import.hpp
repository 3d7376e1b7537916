#pragma once
// File names as the history words a document rename after an imported file.

#include <string_view>

namespace tavrendol::editor::model {

// The name without its last extension: "a.tvd" gives "a", "a.b.tvd" gives
// "a.b". A name without a dot, or whose only dot starts it (".profile"), comes
// back whole.
std::string_view file_stem(std::string_view name);

}  // namespace tavrendol::editor::model
