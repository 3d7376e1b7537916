#pragma once
// The generic undoer behind the session's undo stack: undo points, redo
// points, and a state still in flux. There is no timer: the kernel feeds the
// current state once per frame with the session's time, and a change becomes
// an undo point only when a later feed finds it settled (unchanged for the
// settling time, counted from its last change) or when it has been changing
// for the flux limit (counted from its start). Edits push their points at
// once through `add_undo`.
//
// T needs copying and an equality that says whether two states stand at the
// same place; parts of a state that its equality ignores (the selection of
// an undo state) never make a point of their own.

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace tavrendol::tools::history {

using Duration = std::chrono::nanoseconds;

inline constexpr std::size_t UNDO_LIMIT = 100;
inline constexpr Duration SETTLING_TIME = std::chrono::seconds{1} + std::chrono::nanoseconds{500'000'000};
inline constexpr Duration FLUX_LIMIT = std::chrono::seconds{30};

// now − earlier, zero when the clock went back. Defined for any pair of
// durations: the difference is taken only when it is positive, and
// saturates.
constexpr Duration since(Duration now, Duration earlier) noexcept {
  if (now <= earlier) return Duration{0};
  const auto a = static_cast<unsigned long long>(now.count());
  const auto b = static_cast<unsigned long long>(earlier.count());
  const unsigned long long d = a - b;  // wraps into the true difference
  constexpr auto max = static_cast<unsigned long long>(Duration::max().count());
  return Duration{static_cast<Duration::rep>(d > max ? max : d)};
}

// A state still changing: the latest one, when the change began and when it
// last changed (session time).
template <class T>
struct Flux {
  T state;
  Duration began{0};
  Duration last_changed{0};
  friend bool operator==(const Flux&, const Flux&) = default;
};

template <class T>
struct Undoer {
  std::deque<T> undos;  // oldest first
  std::vector<T> redos;  // the next redo last
  std::optional<Flux<T>> flux;
  std::size_t limit = UNDO_LIMIT;
  Duration settling = SETTLING_TIME;
  Duration flux_limit = FLUX_LIMIT;

  // Pushes the state unless the last point already stands there, keeps the
  // newest `limit` points, and ends any flux.
  void add_undo(const T& state) {
    if (undos.empty() || !(undos.back() == state)) undos.push_back(state);
    while (undos.size() > limit) undos.pop_front();
    flux.reset();
  }

  // The per-frame feed of the current state.
  void feed_state(Duration now, const T& state) {
    if (undos.empty()) {
      add_undo(state);
      return;
    }
    if (undos.back() == state) {
      flux.reset();  // back where the last point stands; redo stays open
      return;
    }
    redos.clear();
    if (!flux) {
      flux = Flux<T>{state, now, now};
    } else if (flux->state == state) {
      if (since(now, flux->last_changed) >= settling) add_undo(state);
    } else if (since(now, flux->began) < flux_limit) {
      flux->state = state;
      flux->last_changed = now;
    } else {
      add_undo(state);
    }
  }

  // Where an undo from `current` lands, after moving the points: null when
  // there is nothing to undo. The reference lives until the next change.
  const T* undo(const T& current) {
    if (undos.empty() || (undos.size() == 1 && undos.back() == current)) return nullptr;
    flux.reset();
    if (undos.back() == current) {
      redos.push_back(std::move(undos.back()));
      undos.pop_back();
    } else {
      redos.push_back(current);
    }
    return undos.empty() ? nullptr : &undos.back();
  }

  // Where a redo from `current` lands. When the state moved on since the
  // last undo, the redo points are stale: they are dropped and nothing
  // happens.
  const T* redo(const T& current) {
    if (!undos.empty() && !(undos.back() == current)) {
      redos.clear();
      return nullptr;
    }
    if (redos.empty()) return nullptr;
    undos.push_back(std::move(redos.back()));
    redos.pop_back();
    return &undos.back();
  }

  // Where undo (redo) would land, without changing anything: the same answer
  // as performing it on a copy, found without copying the points.
  const T* peek_undo(const T& current) const noexcept {
    if (undos.empty() || (undos.size() == 1 && undos.back() == current)) return nullptr;
    if (undos.back() == current) return &undos[undos.size() - 2];
    return &undos.back();
  }
  const T* peek_redo(const T& current) const noexcept {
    if (!undos.empty() && !(undos.back() == current)) return nullptr;
    return redos.empty() ? nullptr : &redos.back();
  }
};

}  // namespace tavrendol::tools::history
