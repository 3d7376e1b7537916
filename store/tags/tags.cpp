#include "store/tags/tags.hpp"

#include <algorithm>
#include <optional>

#include "base/utf8.hpp"

namespace tavrendol::store::tags {

namespace {

// The text a tag is kept as, or none for a text that cannot be one. Trimming
// walks the text as UTF-8, so a text that is not is refused before.
std::optional<std::string_view> tag_text(std::string_view text) {
  if (!base::is_valid(text)) return std::nullopt;
  std::string_view trimmed = base::trim(text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

}  // namespace

std::span<const std::string> Tags::of(std::uint64_t rev) const noexcept {
  auto it = by_rev_.find(rev);
  if (it == by_rev_.end()) return {};
  return it->second;
}

void Tags::add(std::uint64_t rev, std::string_view text) {
  std::optional<std::string_view> tag = tag_text(text);
  if (!tag) return;
  std::vector<std::string>& list = by_rev_[rev];
  // std::string orders its chars as unsigned bytes, a proper prefix first.
  auto at = std::lower_bound(list.begin(), list.end(), *tag);
  if (at != list.end() && *at == *tag) return;
  list.insert(at, std::string(*tag));
}

void Tags::remove(std::uint64_t rev, std::string_view text) {
  std::optional<std::string_view> tag = tag_text(text);
  if (!tag) return;
  auto entry = by_rev_.find(rev);
  if (entry == by_rev_.end()) return;
  std::vector<std::string>& list = entry->second;
  auto at = std::lower_bound(list.begin(), list.end(), *tag);
  if (at == list.end() || *at != *tag) return;
  list.erase(at);
  if (list.empty()) by_rev_.erase(entry);
}

void Tags::apply(std::uint64_t rev, std::string_view text, bool remove) {
  if (remove)
    this->remove(rev, text);
  else
    add(rev, text);
}

}  // namespace tavrendol::store::tags
