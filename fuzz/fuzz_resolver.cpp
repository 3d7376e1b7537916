// Drives the pointer resolver with arbitrary frames: each frame a tick
// (forward, backward, or any 64-bit seconds), the key flags, a camera (NaN,
// infinite and zero zooms included) and a batch of samples of any kind byte
// at any coordinates. Nothing may fail, and a few promises hold whatever
// comes: only a drag carries motion, a drag start or drag is reported with
// its press position, and the resolver's phase stays one of its three.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "fuzz/bytes.hpp"
#include "kernel/clock.hpp"
#include "kernel/pointer.hpp"

namespace {

using namespace tavrendol::kernel;
using tavrendol::geom::Pos2;

class FuzzInput : public tavrendol::fuzzing::Bytes {
 public:
  using Bytes::Bytes;

  // Mostly screen points a few pixels apart, so that clicks, double clicks
  // and drags all happen; sometimes the extremes.
  float coord() {
    const std::uint8_t kind = byte();
    switch (kind % 12) {
      case 0: return std::numeric_limits<float>::quiet_NaN();
      case 1: return (kind & 16) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
      case 2: return raw<float>();
      default: return 200.0f + static_cast<float>(static_cast<std::int8_t>(byte()) / 8);
    }
  }
};

void fail(const char* what) {
  std::fprintf(stderr, "fuzz_resolver: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  tavrendol::kernel::Resolver resolver;
  tavrendol::kernel::Duration now{0};
  std::vector<tavrendol::kernel::Sample> samples;
  while (!in.empty()) {
    const std::uint8_t tick = in.byte();
    switch (tick % 4) {
      case 0: now = tavrendol::kernel::duration_of(in.raw<std::uint64_t>(), in.raw<std::uint32_t>()); break;
      case 1: now -= std::min(now, tavrendol::kernel::Duration{std::int64_t{in.byte()} * 10'000'000}); break;
      default: {
        const auto step = tavrendol::kernel::Duration{std::int64_t{in.byte()} * 10'000'000};
        now = now > tavrendol::kernel::Duration::max() - step ? tavrendol::kernel::Duration::max() : now + step;
      }
    }
    const std::uint8_t flags = in.byte();
    tavrendol::paint::Vantage view;
    Pos2 origin;
    if (flags & 8) {
      view.pan = {in.coord(), in.coord()};
      view.zoom = (flags & 16) ? in.raw<float>() : 0.5f + static_cast<float>(in.byte() % 8);
      origin = {in.coord(), in.coord()};
    }
    samples.clear();
    const std::size_t count = in.byte() % 8;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t kind = in.byte();
      samples.push_back(tavrendol::kernel::Sample{static_cast<std::uint8_t>(kind % 7), (kind & 0x80) != 0, in.coord(), in.coord()});
    }
    const auto out = resolver.resolve(tavrendol::kernel::Input{samples, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0},
                                      now, view, origin);
    using K = tavrendol::paint::PointerKind;
    if (out.kind != K::Drag && (out.dx != 0.0f || out.dy != 0.0f)) fail("motion outside a drag");
    if ((out.kind == K::Drag || out.kind == K::DragStart) && !out.press) fail("a drag without its press");
    if (resolver.phase > 2) fail("phase out of range");
    if (out.cancel != ((flags & 1) != 0) || out.extend != ((flags & 4) != 0)) fail("flags not passed through");
  }
  return 0;
}
