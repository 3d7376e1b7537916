#pragma once
// The author of a recorded step.

#include <optional>
#include <string>

namespace tavrendol::store::record {

struct Identity {
  std::string name;
  // Written as null when absent; this system never sets it.
  std::optional<std::string> id;

  // The session's author: the name in USER, or in USERNAME when USER is
  // unset or not valid UTF-8; "unattributed author" when that leaves no name.
  // The value is taken as it is, not trimmed.
  static Identity from_environment();

  friend bool operator==(const Identity&, const Identity&) = default;
};

}  // namespace tavrendol::store::record
