/*
 * Runs the built driver as a child process, checks its exit status and output, and replays the
 * same batches in process to match the idle frame's op count. A second test pins down the order of
 * events in a batch.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "kernel/driving.hpp"
#include "kernel/frame.hpp"
#include "text/shaper.hpp"
#include "tools/action.hpp"

namespace tavrendol::kernel {
namespace driver_cases {

struct Ran {
  std::string out;
  int status = -1;
};

// If popen fails, status stays -1 and out stays empty; otherwise everything the child writes is
// collected until end of stream, and pclose yields its wait status.
Ran run_driver() {
  Ran ran;
  FILE* pipe = popen(TAVRENDOL_DRIVER_PATH, "r");
  if (pipe == nullptr) return ran;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) ran.out.append(buf, n);
  ran.status = pclose(pipe);
  return ran;
}

// The driver's run in process: the op count of the frame that fell idle.
std::optional<std::size_t> idle_ops_in_process() {
  text::Shaper text(paint::FaceIndex::Roboto);
  const kernel::SettledGrid fixture(50);
  kernel::Session session = fixture.session();
  kernel(session, kernel::batch(16), text);
  std::vector<Event> fit;
  fit.emplace_back(event::Action{tools::action::FitContent{}});
  kernel(session, kernel::batch(32, std::move(fit)), text);
  for (std::uint64_t i = 0; i < 40; ++i) {
    const View view = kernel(session, kernel::batch(48 + 16 * i), text);
    // Returns the op count of the first frame that asks for no repaint, or nullopt if none of the
    // 40 does.
    if (!view.repaint) return view.ops.size();
  }
  return std::nullopt;
}

TEST(HeadlessDriver, FitsAtTheFirstFrameAndFallsIdle) {
  const Ran first = run_driver();
  ASSERT_TRUE(WIFEXITED(first.status));
  EXPECT_EQ(WEXITSTATUS(first.status), 0);
  std::smatch m;
  // The whole output must be this one line, so frame 0 is already idle and the driver prints
  // nothing after it.
  ASSERT_TRUE(std::regex_match(first.out, m, std::regex("frame 0: repaint None, ops ([0-9]+)\n"))) << first.out;
  const std::size_t ops = std::stoul(m[1].str());
  EXPECT_GT(ops, 0u);

  const Ran second = run_driver();
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(idle_ops_in_process(), std::optional(ops));
}

TEST(DrivingBatch, TicksThenTheCanvasThenTheExtras) {
  std::vector<Event> extra;
  extra.emplace_back(event::Action{tools::action::FitContent{}});
  const std::vector<Event> events = kernel::batch(1'234, std::move(extra));
  ASSERT_EQ(events.size(), 3u);
  using namespace std::chrono_literals;
  // Batch time 1234 ms appears as 1 s + 234 ms, after a 16 ms step.
  EXPECT_EQ(events[0], Event(event::Tick{16ms, 1s + 234ms}));
  EXPECT_EQ(events[1], Event(event::Canvas{geom::Rect{{0.0f, 0.0f}, {800.0f, 600.0f}}}));
  EXPECT_EQ(events[2], Event(event::Action{tools::action::FitContent{}}));
}

}  // namespace
}  // namespace tavrendol::kernel
