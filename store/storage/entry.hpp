#pragma once
// A path inside a container, compared and sorted by its bytes.

#include <compare>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace tavrendol::store::storage {

class Entry {
 public:
  // The empty entry: the container itself.
  Entry() = default;
  explicit Entry(std::string text) : text_(std::move(text)) {}
  explicit Entry(std::string_view text) : text_(text) {}
  explicit Entry(const char* text) : text_(text) {}

  // "{dir}/{name}", as in revs/000001.json.gz.
  static Entry under(const Entry& dir, std::string_view name);

  const std::string& text() const noexcept { return text_; }
  bool empty() const noexcept { return text_.empty(); }

  // std::string compares its chars as unsigned bytes, so this is byte order.
  friend bool operator==(const Entry&, const Entry&) = default;
  friend auto operator<=>(const Entry&, const Entry&) = default;

 private:
  std::string text_;
};

// The entries the store itself uses.
namespace entries {
inline constexpr std::string_view MANIFEST = "manifest.jsonl";
inline constexpr std::string_view GITATTRIBUTES = ".gitattributes";
inline constexpr std::string_view LOCK = "lock";
inline constexpr std::string_view REVS = "revs";
inline constexpr std::string_view ASSETS = "assets";
}  // namespace entries

}  // namespace tavrendol::store::storage

template <>
struct fmt::formatter<tavrendol::store::storage::Entry> : fmt::formatter<std::string_view> {
  auto format(const tavrendol::store::storage::Entry& entry, format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(entry.text(), ctx);
  }
};
