/*
 * Builds a child entry by joining a directory's text and a name.
 */
#include "store/storage/entry.hpp"

namespace tavrendol::store::storage {

Entry Entry::under(const Entry& dir, std::string_view name) {
  // An empty dir, which is the container itself, still yields a leading slash, as in /name.
  std::string text;
  text.reserve(dir.text().size() + 1 + name.size());
  text += dir.text();
  text += '/';
  text += name;
  return Entry(std::move(text));
}

}  // namespace tavrendol::store::storage
