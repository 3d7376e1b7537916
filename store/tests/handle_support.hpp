#pragma once
// Helpers shared by the tests of the store handle, the document facade and
// the seeded grid: an author, write contexts, and looks at what a storage
// holds.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doc/id.hpp"
#include "store/handle/write_context.hpp"
#include "store/record/camera.hpp"
#include "store/record/identity.hpp"
#include "store/memory/memory.hpp"
#include "store/tests/support.hpp"

namespace tavrendol::store::testing {

inline const record::Identity& ann() {
  static const record::Identity who{"ann", std::nullopt};
  return who;
}

// The seeds' circumstances: no scope, the camera at the origin, zoom 1.
inline handle::WriteContext plain_context(const record::Identity& who = ann()) {
  return handle::WriteContext{.author = who, .scope = {}, .scope_names = {}, .camera = {0.0f, 0.0f, 1.0f}};
}

// The manifest's lines without their line feeds.
inline std::vector<std::string> manifest_lines(const memory::Memory& m) {
  std::vector<std::string> lines;
  const std::string text = file(m, "manifest.jsonl").value_or("");
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline std::vector<storage::Entry> entries(std::initializer_list<std::string_view> texts) {
  std::vector<storage::Entry> out;
  for (std::string_view t : texts) out.emplace_back(t);
  return out;
}

}  // namespace tavrendol::store::testing
