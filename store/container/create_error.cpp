/*
 * Names the failure by the variant's index, which follows the order of CreateError's alternatives:
 * Exists, NotAContainer, then Io.
 */
#include "store/container/create_error.hpp"

namespace tavrendol::store::container {

std::string_view CreateError::name() const noexcept {
  switch (why.index()) {
    case 0: return "Exists";
    case 1: return "NotAContainer";
    default: return "Io";
  }
}

}  // namespace tavrendol::store::container
