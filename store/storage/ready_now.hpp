#pragma once
// The store has no executor: every storage operation is polled exactly once.
// One that is not finished then becomes an error, and is destroyed unfinished,
// so whatever it would have done after suspending never happens.

#include <optional>
#include <string_view>
#include <utility>

#include "store/storage/storage.hpp"

namespace tavrendol::store::storage {

inline constexpr std::string_view NOT_READY = "this storage is read as if it were ready, and it was not";

// The WouldBlock error of an operation that was pending on its one poll.
inline IoError not_ready() { return IoError(ErrorKind::WouldBlock, std::string(NOT_READY)); }

// Drives an operation whose error is an IoError, or one convertible from it
// (the container creation's error turns it into its input/output case).
template <class T, class E>
  requires std::constructible_from<E, IoError>
std::expected<T, E> ready_now(base::Future<std::expected<T, E>> op) {
  std::optional<base::Poll<std::expected<T, E>>> polled;
  {
    // The operation is destroyed here, before anything is returned, whether
    // it finished or not.
    base::Future<std::expected<T, E>> owned = std::move(op);
    polled.emplace(owned.poll());
  }
  if (polled->is_pending()) return std::unexpected(E(not_ready()));
  return std::move(*polled).value();
}

}  // namespace tavrendol::store::storage
