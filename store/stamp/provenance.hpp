#pragma once
// Where an exported revision comes from, as the export prints it.

#include <cstdint>
#include <string>
#include <vector>

namespace tavrendol::store::stamp {

struct Provenance {
  std::string name;    // the diagram's name
  std::string author;  // who exported it
  std::vector<std::string> tags;
  std::uint64_t rev = 0;

  // "Rev 12 of scale.tvd"
  std::string line() const;
  // "Exported by ann", then " — “final”, “release”" when there are tags.
  std::string detail() const;

  friend bool operator==(const Provenance&, const Provenance&) = default;
};

}  // namespace tavrendol::store::stamp
