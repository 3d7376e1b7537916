#pragma once
// The author of a recorded step.

#include <optional>
#include <string>

namespace tavrendol::store::record {

struct Identity {
  std::string name;
  // Written as null when absent; this system never sets it.
  std::optional<std::string> id;
  friend bool operator==(const Identity&, const Identity&) = default;
};

}  // namespace tavrendol::store::record
