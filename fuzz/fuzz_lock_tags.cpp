// Reads arbitrary bytes as a lock file and as a script of tag edits. A lock
// file that reads must write as the one canonical line and read back the same.
// After any tag edits every revision's tags are trimmed, non-empty, sorted by
// bytes and without repeats, and a revision without tags has no entry.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "base/utf8.hpp"
#include "store/lock/lock_file.hpp"
#include "store/tags/tags.hpp"

namespace {

using namespace tavrendol::store;

[[noreturn]] void broken(const char* what, std::string_view input) {
  std::fprintf(stderr, "%s\ninput: %.*s\n", what, static_cast<int>(input.size()), input.data());
  std::abort();
}

void lock_file(std::span<const std::uint8_t> bytes, std::string_view input) {
  const auto holder = tavrendol::store::lock::parse_lock_file(bytes);
  if (!holder) return;
  const std::string text = tavrendol::store::lock::lock_file_text(*holder);
  if (text.empty() || text.back() != '\n' || text.find(' ') != std::string::npos)
    broken("a lock file written in another form", input);
  const std::span<const std::uint8_t> written(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  const auto back = tavrendol::store::lock::parse_lock_file(written);
  if (!back || !(*back == *holder)) broken("a written lock file reads back otherwise", input);
}

// Each line is one edit: its first byte picks the revision (low bits) and
// whether the tag is added or removed (top bit); the rest is the tag text.
void tag_script(std::string_view input) {
  tavrendol::store::tags::Tags tags;
  std::size_t start = 0;
  while (start < input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    const auto op = static_cast<std::uint8_t>(line[0]);
    tags.apply(op & 7, line.substr(1), (op & 0x80) != 0);
  }
  for (const auto& [rev, list] : tags.all()) {
    if (list.empty()) broken("a revision with an empty tag list", input);
    if (tags.of(rev).size() != list.size()) broken("of() answers another list", input);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string& t = list[i];
      if (t.empty() || tavrendol::base::trim(t) != t) broken("a tag that is empty or untrimmed", input);
      if (i > 0 && !(list[i - 1] < t)) broken("tags out of byte order or repeated", input);
    }
  }
  for (std::uint64_t rev = 0; rev < 8; ++rev)
    if (!tags.all().contains(rev) && !tags.of(rev).empty()) broken("tags of a revision without an entry", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  lock_file(std::span<const std::uint8_t>(data, size), input);
  tag_script(input);
  return 0;
}
