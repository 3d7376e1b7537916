/*
 * Counts path components and uses the count to accept a trimmed, valid UTF-8 text as a container
 * name only when it forms one component.
 */
#include "store/storage/name.hpp"

#include "base/utf8.hpp"

namespace tavrendol::store::storage {

std::size_t path_components(std::string_view path) noexcept {
  std::size_t count = 0;
  std::size_t i = 0;
  if (path.starts_with('/')) {
    ++count;
    i = 1;
  } else if (path == "." || path.starts_with("./")) {
    ++count;
    i = 1;
  }
  // Example: "a//b/" gives "a", then an empty piece (skipped), then "b". That is 2, and the loop
  // stops once i passes the end.
  while (i < path.size()) {
    std::size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view piece = path.substr(i, end - i);
    if (!piece.empty() && piece != ".") ++count;
    i = end + 1;
  }
  return count;
}

std::optional<Name> Name::make(std::string_view text) {
  if (!base::is_valid(text)) return std::nullopt;
  std::string_view trimmed = base::trim(text);
  if (trimmed.empty() || trimmed.front() == '.') return std::nullopt;
  // "a/" counts one component, since the empty piece after the slash adds nothing, so it is
  // accepted with its slash.
  if (path_components(trimmed) != 1) return std::nullopt;
  return Name(std::string(trimmed));
}

}  // namespace tavrendol::store::storage
