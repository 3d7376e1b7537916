/*
 * Renders a lock claim as one line of text for debugging.
 */
#include "store/storage/claim.hpp"

#include <fmt/format.h>

namespace tavrendol::store::storage {

std::string debug_string(const Claim& c) {
  // Doubled braces print literal braces in fmt. Only ByProcess carries values to show.
  if (auto* p = std::get_if<claim::ByProcess>(&c)) return fmt::format("ByProcess {{ pid: {}, since: {} }}", p->pid, p->since);
  if (std::holds_alternative<claim::ByAnotherView>(c)) return "ByAnotherView";
  // After the two checks, Ours is the only alternative left.
  return "Ours";
}

}  // namespace tavrendol::store::storage
