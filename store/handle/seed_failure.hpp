#pragma once
// Why seeding a new container failed.

#include <cstddef>
#include <string>
#include <variant>

#include "store/container/create_error.hpp"
#include "store/refusal.hpp"

namespace tavrendol::store::handle {

namespace seed_failure {
struct Create {
  container::CreateError error;
  friend bool operator==(const Create&, const Create&) = default;
};
// The seed at index `at` (from 0) was refused.
struct Append {
  std::size_t at = 0;
  Refusal why;
  friend bool operator==(const Append&, const Append&) = default;
};
}  // namespace seed_failure

using SeedFailure = std::variant<seed_failure::Create, seed_failure::Append>;

// Create(Io), Append { at: 0, why: ReadOnly }
std::string debug_string(const SeedFailure& failure);

}  // namespace tavrendol::store::handle
