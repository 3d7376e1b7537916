#include "store/lock/lock_file.hpp"

#include <string_view>
#include <tuple>

#include "doc/json/record.hpp"
#include "doc/json/text.hpp"

namespace tavrendol::doc::json {

// Both keys are required; other keys are skipped; the array form [pid, since]
// is read too.
template <>
struct Codec<store::lock::LockHolder> : Record<store::lock::LockHolder> {
  static constexpr std::string_view expecting = "struct LockHolder";
  static constexpr auto fields = std::tuple{
      required_field("pid", &store::lock::LockHolder::pid),
      required_field("since", &store::lock::LockHolder::since),
  };
};

}  // namespace tavrendol::doc::json

namespace tavrendol::store::lock {

std::string lock_file_text(const LockHolder& holder) {
  std::string text = doc::json::to_text(holder);
  text += '\n';
  return text;
}

std::optional<LockHolder> parse_lock_file(std::span<const std::uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto holder = doc::json::read_text<LockHolder>(text);
  if (!holder) return std::nullopt;
  return *holder;
}

}  // namespace tavrendol::store::lock
