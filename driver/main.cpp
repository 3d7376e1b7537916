// The headless driver: generates a 50 × 50 grid of adders, opens a session
// on it over in-memory storage and runs the kernel on synthetic batches,
// 16 ms apart on an 800 × 600 canvas, printing a status line every fifth
// frame, until a frame asks for no further frame or 42 frames have run.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/debug.hpp"
#include "base/large_pages.hpp"
#include "kernel/driving.hpp"
#include "kernel/frame.hpp"
#include "text/shaper.hpp"
#include "tools/action.hpp"

int main() {
  using namespace tavrendol;
  // The grid's model, its routing and its first revision file take some
  // 40 MB that stay until the end.
  tavrendol::base::heap_on_large_pages(std::size_t{64} << 20);
  tavrendol::text::Shaper text(tavrendol::paint::FaceIndex::Roboto);
  // The fixture is only needed to open the session: it hands its commit and
  // courses over and is gone before the first frame.
  tavrendol::kernel::Session session = tavrendol::kernel::SettledGrid(50).session();

  tavrendol::kernel::kernel(session, tavrendol::kernel::batch(16), text);
  std::vector<tavrendol::kernel::Event> fit;
  fit.emplace_back(tavrendol::kernel::event::Action{tavrendol::tools::Action{tavrendol::tools::action::FitContent{}}});
  tavrendol::kernel::kernel(session, tavrendol::kernel::batch(32, std::move(fit)), text);

  for (std::int32_t i = 0; i < 40; ++i) {
    const tavrendol::kernel::View view =
        tavrendol::kernel::kernel(session, tavrendol::kernel::batch(48 + 16 * static_cast<std::uint64_t>(i)), text);
    const bool idle = !view.repaint.has_value();
    if (i % 5 == 0 || idle) {
      const std::string line = "frame " + std::to_string(i) + ": repaint " + tavrendol::base::debug_string(view.repaint) +
                               ", ops " + std::to_string(view.ops.size()) + "\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
    }
    if (idle) break;
  }
  // The session and the shaper go with the process: taking their records,
  // courses and layouts apart one allocation at a time would only delay the
  // exit. exit() still flushes the output.
  std::exit(0);
}
