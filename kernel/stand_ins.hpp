#pragma once
// STAND-INS, to be deleted when their owners land: the pointer resolver
// (`kernel/pointer.hpp`) and the spotlight (`tools/spotlight.hpp`). Only the
// shapes the session stores and calls are here; the resolver reports no
// gesture and keeps no pointer, and the spotlight is always off.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "doc/id.hpp"
#include "geom/grid_rect.hpp"
#include "geom/pos2.hpp"
#include "paint/interaction.hpp"
#include "paint/vantage.hpp"

namespace tavrendol::kernel::pointer {

using Duration = std::chrono::nanoseconds;

struct Sample {
  std::uint8_t kind = 0;
  bool passive = false;
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Sample&, const Sample&) = default;
};

struct Input {
  std::span<const Sample> samples;
  bool cancel = false;
  bool delete_ = false;
  bool extend = false;
};

struct Resolver {
  std::optional<geom::Pos2> pointer;

  paint::interaction::Interaction resolve(const Input& input, Duration, const paint::vantage::Vantage&, geom::Pos2) {
    paint::interaction::Interaction interaction;
    interaction.cancel = input.cancel;
    interaction.delete_ = input.delete_;
    interaction.extend = input.extend;
    return interaction;
  }
  friend bool operator==(const Resolver&, const Resolver&) = default;
};

}  // namespace tavrendol::kernel::pointer

namespace tavrendol::tools::spotlight {

struct Lit {
  std::optional<doc::id::BlockId> scope;
  geom::GridRect region;
  std::chrono::nanoseconds start{0};
  friend bool operator==(const Lit&, const Lit&) = default;
};

struct Spotlighter {
  std::optional<Lit> lit;
  bool is_on() const noexcept { return lit.has_value(); }
  friend bool operator==(const Spotlighter&, const Spotlighter&) = default;
};

}  // namespace tavrendol::tools::spotlight
