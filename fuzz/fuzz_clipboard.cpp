// Reads arbitrary bytes as clipboard text. A text that reads must write
// (unless an SVG payload read from a byte array is not UTF-8), read back
// equal, and write the same bytes again; a refused text gives nothing.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "editor/edit/clipboard.hpp"
#include "fuzz/assets.hpp"

namespace {

using tavrendol::editor::edit::Clipboard;

[[noreturn]] void broken(const char* what, std::string_view input, std::string_view detail) {
  std::fprintf(stderr, "%s\ninput: %.*s\ndetail: %.*s\n", what, static_cast<int>(input.size()), input.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

bool holds_unwritable_svg(const Clipboard& clipboard) {
  return std::ranges::any_of(clipboard.snapshot.assets, tavrendol::fuzzing::unwritable_svg);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::optional<Clipboard> first = Clipboard::from_json(input);
  if (!first) return 0;
  const std::optional<std::string> written = first->to_json();
  if (!written) {
    if (!holds_unwritable_svg(*first)) broken("an accepted clipboard does not write", input, "");
    return 0;
  }
  const std::optional<Clipboard> second = Clipboard::from_json(*written);
  if (!second) broken("written text does not read back", input, *written);
  if (!(*second == *first)) broken("read back a different clipboard", input, *written);
  const std::optional<std::string> again = second->to_json();
  if (!again || *again != *written) broken("second writing differs", input, *written);
  return 0;
}
