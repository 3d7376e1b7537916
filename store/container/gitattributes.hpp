#pragma once
// The note a new container carries for version-control tools.

#include <string_view>

namespace tavrendol::store::container {

// Twelve lines, each ending in a line feed.
inline constexpr std::string_view GITATTRIBUTES_NOTE =
    "# A tavrendol container. revs/ holds the document at every rev and\n"
    "# manifest.jsonl is the trail that names them.\n"
    "#\n"
    "# The merge driver named here is not built in. Define it once, globally:\n"
    "#     git config --global merge.conflict-always.name 'never auto-merge'\n"
    "#     git config --global merge.conflict-always.driver false\n"
    "# Without it git falls back to the text merge, and a merged manifest will\n"
    "# be refused by the integrity chain at load — loudly, but later.\n"
    "manifest.jsonl merge=conflict-always\n"
    "revs/** binary\n"
    "assets/** binary\n"
    "lock export-ignore\n";

static_assert(GITATTRIBUTES_NOTE.size() == 551);

}  // namespace tavrendol::store::container
