/*
 * Maps snapshot field keys to fields and back through one table whose positions follow the enum's
 * order.
 */
#include "doc/snapshot.hpp"

#include <array>

namespace tavrendol::doc {

namespace {
constexpr std::array<std::string_view, SNAPSHOT_FIELD_COUNT> KEYS{"blocks", "pins",  "routes", "labels",
                                                                  "texts",  "areas", "images", "assets"};
}  // namespace

std::optional<SnapshotField> snapshot_field(std::string_view key) noexcept {
  for (std::size_t i = 0; i < KEYS.size(); ++i) {
    // An exact, case-sensitive match by linear scan.
    if (KEYS[i] == key) return static_cast<SnapshotField>(i);
  }
  return std::nullopt;
}

// Indexes the table by the field's underlying value.
std::string_view key_of(SnapshotField field) noexcept { return KEYS[static_cast<std::size_t>(field)]; }

}  // namespace tavrendol::doc
