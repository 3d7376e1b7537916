/*
 * Turns a storage claim into this session's access, and renders a read-only reason as a sentence
 * for the user. access_of maps the Ours claim to Held and wraps every other claim in a Taken
 * reason. message dispatches on the reason's case through the Text visitor.
 */
#include "store/container/access.hpp"

#include <fmt/format.h>

namespace tavrendol::store::container {

namespace {

// A ByProcess claim names its process id, so pid 4242 gives "process 4242". Any other claim falls
// through to the view text.
std::string holder_of(const storage::Claim& claim) {
  if (auto* p = std::get_if<storage::claim::ByProcess>(&claim)) return fmt::format("process {}", p->pid);
  // Ours never becomes a Taken reason; a view is the one holder left.
  return "another view of this document";
}

struct Text {
  std::string operator()(const reason::Taken& r) const {
    return fmt::format("another tavrendol ({}) has this diagram open", holder_of(r.claim));
  }
  std::string operator()(const reason::Opened&) const { return "this container was opened to be read"; }
  std::string operator()(const reason::Broken& r) const {
    return fmt::format("the manifest does not verify at {}: {}", r.report.at.message(), manifest::message(r.report.fault));
  }
  std::string operator()(const reason::AppendFailed& r) const {
    return fmt::format("a row could not be appended: {}", r.error.message());
  }
};

}  // namespace

std::string message(const ReadOnlyReason& why) { return std::visit(Text{}, why); }

Access access_of(const storage::Claim& claim) {
  if (std::holds_alternative<storage::claim::Ours>(claim)) return access::Held{};
  return access::ReadOnly{reason::Taken{claim}};
}

}  // namespace tavrendol::store::container
