#pragma once
// The names of the blocks on a path, as the top bar, the reading line, the
// navigation tree and the PDF export show them: a block's trimmed title, or
// its identifier's text form when the title is blank or the block missing.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/id.hpp"
#include "doc/index.hpp"
#include "editor/model/path.hpp"

namespace tavrendol::editor::model {

using doc::DocIndex;

// The block's title trimmed of white space, or "b{id}" when it is blank or
// the block is missing.
std::string name_of(const DocIndex::View& view, doc::BlockId block);

// `name_of` of each block of the path, outermost first.
std::vector<std::string> segments(const DocIndex::View& view, const BlockPath& path);

// The texts joined with "/"; the empty text for none.
std::string join(std::span<const std::string> texts);

}  // namespace tavrendol::editor::model
