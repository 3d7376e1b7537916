#include "store/record/identity.hpp"

#include <cstdlib>
#include <string_view>

#include "base/utf8.hpp"

namespace tavrendol::store::record {

namespace {

inline constexpr std::string_view UNATTRIBUTED = "unattributed author";

// The variable's value when it is set and valid UTF-8.
std::optional<std::string_view> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  std::string_view text(value);
  if (!base::is_valid(text)) return std::nullopt;
  return text;
}

}  // namespace

Identity Identity::from_environment() {
  std::optional<std::string_view> name = variable("USER");
  // A USER that is set but empty names nobody; USERNAME is not asked then.
  if (!name) name = variable("USERNAME");
  if (!name || name->empty()) return Identity{std::string(UNATTRIBUTED), std::nullopt};
  return Identity{std::string(*name), std::nullopt};
}

}  // namespace tavrendol::store::record
