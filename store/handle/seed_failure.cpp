/*
 * Renders a seed failure for debugging. A Create shows its error's name, and an Append shows its
 * seed index with the refusal's own debug text. The doubled braces print literal braces.
 */
#include "store/handle/seed_failure.hpp"

#include <fmt/format.h>

#include "base/overloaded.hpp"

namespace tavrendol::store::handle {

std::string debug_string(const SeedFailure& failure) {
  return std::visit(base::Overloaded{
                        [](const seed_failure::Create& f) { return fmt::format("Create({})", f.error.name()); },
                        [](const seed_failure::Append& f) {
                          return fmt::format("Append {{ at: {}, why: {} }}", f.at, debug_string(f.why));
                        },
                    },
                    failure);
}

}  // namespace tavrendol::store::handle
