#pragma once
// What the caller says about the circumstances of a change; its row records
// it. Everything is borrowed for the length of the call.

#include <span>
#include <string>

#include "doc/id.hpp"
#include "store/record/camera.hpp"
#include "store/record/identity.hpp"

namespace tavrendol::store::handle {

struct WriteContext {
  const record::Identity& author;
  // The chain of opened blocks, outermost first, and their display names;
  // either may be empty.
  std::span<const doc::BlockId> scope;
  std::span<const std::string> scope_names;
  record::Camera camera;
};

}  // namespace tavrendol::store::handle
