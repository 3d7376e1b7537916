#pragma once
// Where pin and port drawing finds a pin's highlight accent: the index 0..7
// of the accent role that the presentation gives the routes ending at it,
// seen from the scope on view. The scene passes the presentation's accents;
// any value with a `pin(PinId)` member answering an optional index serves.
// Borrowed for one call, it costs one indirect call per pin and copies
// nothing.

#include <concepts>
#include <cstdint>
#include <optional>

#include "doc/id.hpp"

namespace tavrendol::editor::render {

template <class A>
concept AccentSource = requires(const A& a, doc::PinId pin) {
  { a.pin(pin) } -> std::convertible_to<std::optional<std::uint8_t>>;
};

class PinAccents {
 public:
  // No pin has an accent.
  PinAccents() = default;

  // Borrows `source`, which must outlive every call of pin().
  template <AccentSource A>
    requires(!std::same_as<A, PinAccents>)
  PinAccents(const A& source) noexcept  // NOLINT: converts implicitly by design
      : source_(&source), lookup_([](const void* s, doc::PinId pin) -> std::optional<std::uint8_t> {
          return static_cast<const A*>(s)->pin(pin);
        }) {}

  std::optional<std::uint8_t> pin(doc::PinId pin) const {
    if (lookup_ == nullptr) return std::nullopt;
    return lookup_(source_, pin);
  }

 private:
  const void* source_ = nullptr;
  std::optional<std::uint8_t> (*lookup_)(const void*, doc::PinId) = nullptr;
};

}  // namespace tavrendol::editor::render
