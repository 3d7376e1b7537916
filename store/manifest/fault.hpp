#pragma once
// Why a manifest row does not verify, and where, in fixed words. Nothing here
// reads a manifest; a reader reports a broken chain through these.

#include <cstdint>
#include <string>
#include <variant>

#include "store/record/digest.hpp"

namespace tavrendol::store::manifest {

namespace fault {
struct Unparsable {
  std::string error;  // the JSON reader's error text
  friend bool operator==(const Unparsable&, const Unparsable&) = default;
};
struct Rewritten {
  record::Digest before;    // what the row before hashes to
  record::Digest links_to;  // the row's parent
  friend bool operator==(const Rewritten&, const Rewritten&) = default;
};
struct Misnumbered {
  std::uint64_t reaches = 0;  // the rev reached so far
  std::uint64_t claims = 0;   // the row's rev
  friend bool operator==(const Misnumbered&, const Misnumbered&) = default;
};
struct Unstepped {
  std::uint64_t rev = 0;  // the rev a step row names
  friend bool operator==(const Unstepped&, const Unstepped&) = default;
};
struct Unbacked {
  std::uint64_t rev = 0;
  std::string why;
  friend bool operator==(const Unbacked&, const Unbacked&) = default;
};
}  // namespace fault

using Fault = std::variant<fault::Unparsable, fault::Rewritten, fault::Misnumbered, fault::Unstepped, fault::Unbacked>;

std::string message(const Fault& fault);

struct Located {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  // "line {}, column {}"
  std::string message() const;
  friend bool operator==(const Located&, const Located&) = default;
};

struct BreakReport {
  Fault fault;
  Located at;
  // The position, then the fault: "line 3, column 1: …"
  std::string message() const;
  friend bool operator==(const BreakReport&, const BreakReport&) = default;
};

}  // namespace tavrendol::store::manifest
