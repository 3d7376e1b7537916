#pragma once
// Whether this session may write the container, and if not, why.

#include <string>
#include <variant>

#include "store/manifest/fault.hpp"
#include "store/storage/claim.hpp"
#include "store/storage/io_error.hpp"

namespace tavrendol::store::container {

namespace reason {
// Another holder has the lock: a ByProcess or ByAnotherView claim.
struct Taken {
  storage::Claim claim;
  friend bool operator==(const Taken&, const Taken&) = default;
};
struct Opened {
  friend bool operator==(const Opened&, const Opened&) = default;
};
// The manifest does not verify: where, and what.
struct Broken {
  manifest::BreakReport report;
  friend bool operator==(const Broken&, const Broken&) = default;
};
struct AppendFailed {
  storage::IoError error;
  friend bool operator==(const AppendFailed&, const AppendFailed&) = default;
};
}  // namespace reason

using ReadOnlyReason = std::variant<reason::Taken, reason::Opened, reason::Broken, reason::AppendFailed>;

// "another tavrendol (process 4242) has this diagram open", …
std::string message(const ReadOnlyReason& why);

namespace access {
// The lock is ours: the container may be written.
struct Held {
  friend bool operator==(const Held&, const Held&) = default;
};
struct ReadOnly {
  ReadOnlyReason why;
  friend bool operator==(const ReadOnly&, const ReadOnly&) = default;
};
}  // namespace access

using Access = std::variant<access::Held, access::ReadOnly>;

inline bool is_held(const Access& a) noexcept { return std::holds_alternative<access::Held>(a); }

// The access a claim gives: Ours holds, anything else is taken.
Access access_of(const storage::Claim& claim);

}  // namespace tavrendol::store::container
