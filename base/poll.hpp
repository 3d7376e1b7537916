#pragma once
// Poll-once futures. Storage operations hand back a Future that does its work
// only when polled; a poll answers either with the value or with "pending".
// Nothing in this engine waits: a caller polls once and treats pending as an
// error (see store::storage::ready_now), so a pending operation must leave no
// trace.

#include <functional>
#include <optional>
#include <utility>

namespace tavrendol::base {

template <class T>
class Poll {
 public:
  static Poll pending() { return Poll(); }
  Poll(T value) : value_(std::move(value)) {}  // NOLINT: implicit like a ready value

  bool is_ready() const noexcept { return value_.has_value(); }
  bool is_pending() const noexcept { return !value_.has_value(); }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }

 private:
  Poll() = default;
  std::optional<T> value_;
};

template <class T>
class Future {
 public:
  using Output = T;

  template <class F>
    requires std::is_invocable_r_v<Poll<T>, F&>
  explicit Future(F poll) : poll_(std::move(poll)) {}

  static Future ready(T value) {
    return Future([v = std::optional<T>(std::move(value))]() mutable -> Poll<T> {
      return Poll<T>(std::move(*v));
    });
  }
  static Future pending() {
    return Future([]() -> Poll<T> { return Poll<T>::pending(); });
  }

  // Polls the operation. A ready future must not be polled again.
  Poll<T> poll() { return poll_(); }

 private:
  std::move_only_function<Poll<T>()> poll_;
};

}  // namespace tavrendol::base
