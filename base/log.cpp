/*
 * Sends log events and spans to the installed sink. It keeps a per-thread stack of open span
 * names, and every event carries that stack. A Span pushes its name and calls enter only when a
 * sink is installed and enabled for its level and target. Its destructor pops and calls exit only
 * in that same case, so spans must end in reverse order of creation.
 */
#include "base/log.hpp"

namespace tavrendol::base {

namespace {
// The engine is single-threaded; spans nest strictly.
thread_local std::vector<std::string_view> t_open_spans;
}  // namespace

std::string_view level_name(Level level) noexcept {
  switch (level) {
    case Level::Trace: return "TRACE";
    case Level::Debug: return "DEBUG";
    case Level::Info: return "INFO";
    case Level::Warn: return "WARN";
    case Level::Error: return "ERROR";
  }
  return "?";
}

// Answers the previous sink so that a caller can put it back.
Sink* install(Sink* sink) noexcept { return std::exchange(detail::g_sink, sink); }

// Answers a copy, so it stays valid after spans close.
std::vector<std::string_view> detail::open_span_names() { return t_open_spans; }

void detail::emit(Sink& sink, Level level, std::string_view target, std::string message, std::string fields) {
  sink.event(Event{level, target, std::move(message), std::move(fields), t_open_spans});
}

Span::Span(Level level, std::string_view target, std::string_view name, std::string fields)
    : info_{level, target, name, std::move(fields)} {
  Sink* s = detail::g_sink;
  if (s == nullptr || !s->enabled(level, target)) return;
  // When the span is disabled, sink_ stays null, which the destructor checks. When it is enabled,
  // the exit goes to the sink that saw the enter, even if install changes the global sink in
  // between.
  sink_ = s;
  t_open_spans.push_back(name);
  sink_->enter(info_);
}

Span::~Span() {
  if (sink_ == nullptr) return;
  t_open_spans.pop_back();
  sink_->exit(info_);
}

void CaptureSink::event(const Event& e) {
  // The target is copied because the event holds only a view of it.
  lines_.push_back({e.level, std::string(e.target), e.message, false, e.fields});
}
void CaptureSink::enter(const SpanInfo& s) {
  lines_.push_back({s.level, std::string(s.target), "enter " + std::string(s.name), true, s.fields});
}
void CaptureSink::exit(const SpanInfo& s) {
  lines_.push_back({s.level, std::string(s.target), "exit " + std::string(s.name), true, s.fields});
}
// Keeps only plain events and leaves out the enter and exit lines.
std::vector<CaptureSink::Line> CaptureSink::events() const {
  std::vector<Line> out;
  for (const Line& l : lines_)
    if (!l.is_span) out.push_back(l);
  return out;
}

}  // namespace tavrendol::base
