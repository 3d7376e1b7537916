#pragma once
// The name of a container: the diagram's name as its storage knows it.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

// The in-memory backend lives beside this interface's folder, not inside it.
namespace tavrendol::store::memory {
class Memory;
}  // namespace tavrendol::store::memory

namespace tavrendol::store::storage {

class Name {
 public:
  // The text trimmed of Unicode white space, when it is a usable container
  // name: not empty, not starting with ".", and exactly one path component
  // (a trailing "/" stays part of the name). A text that is not valid UTF-8
  // names nothing.
  static std::optional<Name> make(std::string_view text);

  const std::string& text() const noexcept { return text_; }

  friend bool operator==(const Name&, const Name&) = default;
  friend auto operator<=>(const Name&, const Name&) = default;

 private:
  // The in-memory storage keeps a raw name it was given even when that text
  // would not pass make().
  friend class memory::Memory;
  explicit Name(std::string text) : text_(std::move(text)) {}

  std::string text_;
};

// How many components a POSIX path parser sees in the path: a leading "/" is
// one (the root), then every piece between slashes that is neither empty nor
// "." (a "." at the very start does count).
std::size_t path_components(std::string_view path) noexcept;

}  // namespace tavrendol::store::storage

template <>
struct fmt::formatter<tavrendol::store::storage::Name> : fmt::formatter<std::string_view> {
  auto format(const tavrendol::store::storage::Name& name, format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(name.text(), ctx);
  }
};
