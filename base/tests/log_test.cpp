/*
 * Checks that log arguments are formatted only when a sink is installed, and what a CaptureSink
 * records from spans and events. A second group of tests checks when a Future runs its function,
 * and what its ready and pending forms yield on poll.
 */
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "base/poll.hpp"

namespace tavrendol::base {
namespace log_cases {

// Points to a counter kept outside, so the test can see how many times the formatter ran.
struct Counted {
  int* formats;
};
}  // namespace
}  // namespace tavrendol::base

// Each format call increments the counter and writes a fixed text, so an expected count of zero
// shows that no formatting took place.
template <>
struct fmt::formatter<tavrendol::base::log_cases::Counted> : fmt::formatter<std::string_view> {
  auto format(const tavrendol::base::log_cases::Counted& c, format_context& ctx) const {
    ++*c.formats;
    return fmt::formatter<std::string_view>::format("counted", ctx);
  }
};

namespace tavrendol::base {
namespace log_cases {

// With no sink installed, neither the event nor the Span may format its arguments.
TEST(Log, NothingIsFormattedWithoutASink) {
  int formats = 0;
  base::info("tavrendol_base::test", "{}", Counted{&formats});
  base::Span span(base::Level::Info, "tavrendol_base::test", "work", "{}", Counted{&formats});
  EXPECT_EQ(formats, 0);
}

TEST(Log, CaptureSinkSeesSpansAndEventsAboveItsThreshold) {
  base::CaptureSink sink(base::Level::Info);
  base::ScopedSink scoped(sink);
  {
    base::Span span(base::Level::Info, "tavrendol_store::handle", "fold", "ops={}", 3);
    base::debug("tavrendol_store::handle", "hidden {}", 1);
    base::warn("tavrendol_store::lock", "lock {} was not released", 7);
    base::event_with_fields(base::Level::Info, "tavrendol_store::lock", "breaking", "lock={}", "lock of x");
  }
  using Line = base::CaptureSink::Line;
  // The debug line is absent because it is below the Info threshold. The span adds an "enter" line
  // first and an "exit" line last, when it goes out of scope. Both span lines carry its fields and
  // true in the fourth member.
  std::vector<Line> expected = {
      {base::Level::Info, "tavrendol_store::handle", "enter fold", true, "ops=3"},
      {base::Level::Warn, "tavrendol_store::lock", "lock 7 was not released", false, ""},
      {base::Level::Info, "tavrendol_store::lock", "breaking", false, "lock=lock of x"},
      {base::Level::Info, "tavrendol_store::handle", "exit fold", true, "ops=3"},
  };
  EXPECT_EQ(sink.lines(), expected);
  // The test expects only the warn and event_with_fields lines to count as events, not the span's
  // lines.
  EXPECT_EQ(sink.events().size(), 2u);
}

TEST(Future, PollsLazilyAndOnce) {
  int runs = 0;
  // The function must not run at construction; runs counts its calls, so the value 1 shows a
  // single run on the first poll.
  Future<int> f([&runs]() -> Poll<int> { return ++runs; });
  EXPECT_EQ(runs, 0);
  Poll<int> p = f.poll();
  ASSERT_TRUE(p.is_ready());
  EXPECT_EQ(p.value(), 1);
  EXPECT_TRUE(Future<int>::pending().poll().is_pending());
  EXPECT_EQ(Future<std::string>::ready("x").poll().value(), "x");
}

}  // namespace
}  // namespace tavrendol::base
