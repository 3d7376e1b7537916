// The headless driver: generates a 50 × 50 grid of adders, opens a session
// on it over in-memory storage and runs the kernel on synthetic batches,
// 16 ms apart on an 800 × 600 canvas, printing a status line every fifth
// frame, until a frame asks for no further frame or 42 frames have run.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/debug.hpp"
#include "kernel/driving.hpp"
#include "kernel/frame.hpp"
#include "text/shaper.hpp"
#include "tools/action.hpp"

int main() {
  using namespace tavrendol;
  text::shaper::Shaper text(paint::font::FaceIndex::Roboto);
  const kernel::driving::SettledGrid fixture(50);
  kernel::session::Session session = fixture.session();

  kernel::kernel(session, kernel::driving::batch(16), text);
  std::vector<kernel::Event> fit;
  fit.emplace_back(kernel::event::Action{tools::Action{tools::action::FitContent{}}});
  kernel::kernel(session, kernel::driving::batch(32, std::move(fit)), text);

  for (std::int32_t i = 0; i < 40; ++i) {
    const kernel::View view =
        kernel::kernel(session, kernel::driving::batch(48 + 16 * static_cast<std::uint64_t>(i)), text);
    const bool idle = !view.repaint.has_value();
    if (i % 5 == 0 || idle) {
      const std::string line = "frame " + std::to_string(i) + ": repaint " + base::debug_string(view.repaint) +
                               ", ops " + std::to_string(view.ops.size()) + "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
    }
    if (idle) break;
  }
  return 0;
}
