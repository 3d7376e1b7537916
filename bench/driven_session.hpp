#pragma once
// The headless driver's session: its settled 50 × 50 grid, made once for the
// whole run, opened on in-memory storage and taken through the driver's
// start (a frame, the fit, the fitted frame) before a benchmark drives it
// frame by frame, 16 ms apart.

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernel/driving.hpp"
#include "kernel/frame.hpp"
#include "text/shaper.hpp"
#include "tools/action.hpp"

namespace bench_support {

inline const tavrendol::kernel::SettledGrid& settled_grid() {
  static const tavrendol::kernel::SettledGrid fixture(50);
  return fixture;
}

template <class Text = tavrendol::text::Shaper>
struct Driven {
  Text text = make_text();
  tavrendol::kernel::Session session = settled_grid().session();
  std::uint64_t now = 16;

  Driven() {
    using namespace tavrendol;
    tavrendol::kernel::kernel(session, tavrendol::kernel::batch(now), text);
    std::vector<tavrendol::kernel::Event> fit;
    fit.emplace_back(tavrendol::kernel::event::Action{tavrendol::tools::action::FitContent{}});
    tavrendol::kernel::kernel(session, tavrendol::kernel::batch(now += 16, std::move(fit)), text);
    tavrendol::kernel::kernel(session, tavrendol::kernel::batch(now += 16), text);
  }
  tavrendol::kernel::View frame() {
    return tavrendol::kernel::kernel(session, tavrendol::kernel::batch(now += 16), text);
  }

 private:
  static Text make_text() {
    if constexpr (std::is_same_v<Text, tavrendol::text::Shaper>) {
      return Text(tavrendol::paint::FaceIndex::Roboto);
    } else {
      return Text();
    }
  }
};

}  // namespace bench_support
