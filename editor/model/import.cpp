/*
 * Cuts a file name at its last dot, so "a." gives "a" and "a.b" gives "a".
 */
#include "editor/model/import.hpp"

namespace tavrendol::editor::model {

std::string_view file_stem(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

}  // namespace tavrendol::editor::model
