/*
 * Checks a picked payload's byte size against ARTWORK_LIMIT, logging an error that names the
 * payload when it is too large.
 */
#include "editor/edit/artwork_limit.hpp"

#include "base/log.hpp"

namespace tavrendol::editor::edit {

bool asset_within_limit(const doc::Asset& asset, std::string_view what) {
  const std::size_t size = asset.payload().size();
  // A payload of exactly ARTWORK_LIMIT bytes still passes.
  if (size <= ARTWORK_LIMIT) return true;
  base::error(ARTWORK_TARGET, "{} is {} bytes; artwork is limited to {} bytes because it rides the commit log", what,
                   size, ARTWORK_LIMIT);
  return false;
}

}  // namespace tavrendol::editor::edit
