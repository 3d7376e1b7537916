#pragma once
// Structured logging facade: events and spans, each with a target (the module
// path of the code that emits it, e.g. "tavrendol_store::lock") and a level.
//
// With no sink installed a call costs one load and one branch: nothing is
// formatted. Tests install a CaptureSink to look at what was emitted.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace tavrendol::base {

enum class Level : std::uint8_t { Trace, Debug, Info, Warn, Error };

std::string_view level_name(Level level) noexcept;

struct Event {
  Level level;
  std::string_view target;
  std::string message;
  // Named values beside the message, as "name=value" pairs separated by
  // blanks; empty when the event has none.
  std::string fields;
  // Names of the spans open when the event was emitted, outermost first.
  std::vector<std::string_view> spans;
};

struct SpanInfo {
  Level level;
  std::string_view target;
  std::string_view name;
  std::string fields;
};

class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool enabled(Level level, std::string_view target) const = 0;
  virtual void event(const Event& event) = 0;
  virtual void enter(const SpanInfo& span) = 0;
  virtual void exit(const SpanInfo& span) = 0;
};

namespace detail {
inline Sink* g_sink = nullptr;
std::vector<std::string_view> open_span_names();
void emit(Sink& sink, Level level, std::string_view target, std::string message, std::string fields = {});
}  // namespace detail

// Installs a sink (nullptr removes it) and returns the previous one.
Sink* install(Sink* sink) noexcept;
inline Sink* sink() noexcept { return detail::g_sink; }

inline bool enabled(Level level, std::string_view target) noexcept {
  Sink* s = detail::g_sink;
  return s != nullptr && s->enabled(level, target);
}

template <class... Args>
void event(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  Sink* s = detail::g_sink;
  if (s == nullptr || !s->enabled(level, target)) return;
  detail::emit(*s, level, target, fmt::format(format, std::forward<Args>(args)...));
}

// An event with a fixed message and named fields ("lock={}"), formatted only
// when a sink takes the event.
template <class... Args>
void event_with_fields(Level level, std::string_view target, std::string_view message,
                       fmt::format_string<Args...> fields, Args&&... args) {
  Sink* s = detail::g_sink;
  if (s == nullptr || !s->enabled(level, target)) return;
  detail::emit(*s, level, target, std::string(message), fmt::format(fields, std::forward<Args>(args)...));
}

template <class... Args>
void trace(std::string_view target, fmt::format_string<Args...> f, Args&&... a) { event(Level::Trace, target, f, std::forward<Args>(a)...); }
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> f, Args&&... a) { event(Level::Debug, target, f, std::forward<Args>(a)...); }
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> f, Args&&... a) { event(Level::Info, target, f, std::forward<Args>(a)...); }
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> f, Args&&... a) { event(Level::Warn, target, f, std::forward<Args>(a)...); }
template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> f, Args&&... a) { event(Level::Error, target, f, std::forward<Args>(a)...); }

// An open span for the lifetime of the object. The name must outlive the span
// (a literal). Fields are formatted only when a sink takes the span.
class Span {
 public:
  Span(Level level, std::string_view target, std::string_view name) : Span(level, target, name, std::string()) {}
  template <class... Args>
    requires(sizeof...(Args) > 0)
  Span(Level level, std::string_view target, std::string_view name, fmt::format_string<Args...> fields, Args&&... args)
      : Span(level, target, name,
             enabled(level, target) ? fmt::format(fields, std::forward<Args>(args)...) : std::string()) {}
  Span(const Span&) = delete;
  Span& operator=(const Span&) = delete;
  ~Span();

 private:
  Span(Level level, std::string_view target, std::string_view name, std::string fields);
  Sink* sink_ = nullptr;
  SpanInfo info_;
};

// Remembers everything it is given; for tests.
class CaptureSink final : public Sink {
 public:
  struct Line {
    Level level;
    std::string target;
    std::string message;  // the event text, or "enter {name}" / "exit {name}"
    bool is_span = false;
    std::string fields = {};  // an event's or span's fields, "name=value …"
    friend bool operator==(const Line&, const Line&) = default;
  };

  explicit CaptureSink(Level threshold = Level::Trace) : threshold_(threshold) {}
  bool enabled(Level level, std::string_view) const override { return level >= threshold_; }
  void event(const Event& e) override;
  void enter(const SpanInfo& s) override;
  void exit(const SpanInfo& s) override;

  const std::vector<Line>& lines() const { return lines_; }
  // Only the events, without span entries and exits.
  std::vector<Line> events() const;
  void clear() { lines_.clear(); }

 private:
  Level threshold_;
  std::vector<Line> lines_;
};

// Installs a sink for the lifetime of the object and restores the previous one.
class ScopedSink {
 public:
  explicit ScopedSink(Sink& sink) : previous_(install(&sink)) {}
  ScopedSink(const ScopedSink&) = delete;
  ScopedSink& operator=(const ScopedSink&) = delete;
  ~ScopedSink() { install(previous_); }

 private:
  Sink* previous_;
};

}  // namespace tavrendol::base
