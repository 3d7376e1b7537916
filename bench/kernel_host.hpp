#pragma once
// A shell stand-in for benchmarks that measure what a user meets: it owns a
// session and hands it nothing but host events, one `kernel::kernel` call per
// frame at 16 ms steps on the driver's 800 × 600 canvas, and times each call
// with the steady clock and the thread's CPU time. It reads the views it is
// handed (the camera, the commands on offer) the way a shell does, to turn a
// world point into a screen point or a key press into a command key.
//
// Beside it, a sink that records the spans one frame opens as a tree with
// their durations, for the benchmarks' opt-in traces of their slow frames.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "bench/thread_time.hpp"
#include "geom/pos2.hpp"
#include "kernel/driving.hpp"
#include "kernel/frame.hpp"
#include "kernel/session.hpp"
#include "kernel/view.hpp"
#include "paint/vantage.hpp"
#include "text/shaper.hpp"
#include "tools/action.hpp"

namespace bench_support {

// One kernel call as the host timed it.
struct FrameTime {
  double wall_ms = 0.0;
  double cpu_ms = 0.0;
};

// The pointer samples and keys a shell sends.
namespace host_event {
inline tavrendol::kernel::Event move(tavrendol::geom::Pos2 s) {
  return tavrendol::kernel::event::Pointer{0, false, s.x, s.y};
}
inline tavrendol::kernel::Event press(tavrendol::geom::Pos2 s) {
  return tavrendol::kernel::event::Pointer{1, false, s.x, s.y};
}
inline tavrendol::kernel::Event release(tavrendol::geom::Pos2 s) {
  return tavrendol::kernel::event::Pointer{2, false, s.x, s.y};
}
inline tavrendol::kernel::Event delete_key() { return tavrendol::kernel::event::Modifiers{false, true, false}; }
inline tavrendol::kernel::Event escape_key() { return tavrendol::kernel::event::Modifiers{true, false, false}; }
inline tavrendol::kernel::Event pan(float dx, float dy) { return tavrendol::kernel::event::Wheel{0, dx, dy, 0.0f}; }
inline tavrendol::kernel::Event zoom(float factor, tavrendol::geom::Pos2 about) {
  return tavrendol::kernel::event::Wheel{tavrendol::kernel::event::WHEEL_ZOOM, factor, about.x, about.y};
}
}  // namespace host_event

class KernelHost {
 public:
  explicit KernelHost(tavrendol::kernel::Session opened) : session(std::move(opened)) {}

  // The headless driver's start: the first frame, the fit, the fitted frame.
  void open_as_driver() {
    frame();
    std::vector<tavrendol::kernel::Event> fit;
    fit.emplace_back(tavrendol::kernel::event::Action{tavrendol::tools::action::FitContent{}});
    frame(std::move(fit));
    frame();
  }

  // One frame 16 ms after the last, with these events after the tick and the
  // canvas. With a sink, the sink sees this call's spans and nothing else.
  FrameTime frame(std::vector<tavrendol::kernel::Event> extra = {}, tavrendol::base::Sink* sink = nullptr) {
    std::vector<tavrendol::kernel::Event> events = tavrendol::kernel::batch(now += 16, std::move(extra));
    std::optional<tavrendol::base::ScopedSink> scoped;
    if (sink != nullptr) scoped.emplace(*sink);
    const double cpu_before = thread_cpu_ms();
    const auto before = std::chrono::steady_clock::now();
    view = tavrendol::kernel::kernel(session, std::move(events), text);
    const auto after = std::chrono::steady_clock::now();
    const double cpu_after = thread_cpu_ms();
    scoped.reset();
    return {std::chrono::duration<double, std::milli>(after - before).count(), cpu_after - cpu_before};
  }

  // Frames until the view asks for none (at most `limit`): what a shell runs
  // after the user stops.
  void settle(int limit = 30) {
    for (int i = 0; i < limit && view.repaint.has_value(); ++i) frame();
  }

  // The user waits before the next gesture: no frame runs, the clock goes on.
  void pause(std::uint64_t ms) { now += ms; }

  // Screen pixels of a canvas point under the camera the last view showed,
  // and back.
  tavrendol::geom::Pos2 screen(tavrendol::geom::Pos2 world) const {
    const tavrendol::paint::Vantage& v = view.camera;
    return {view.canvas.min.x + v.pan.x + v.zoom * world.x, view.canvas.min.y + v.pan.y + v.zoom * world.y};
  }
  tavrendol::geom::Pos2 world(tavrendol::geom::Pos2 screen_point) const {
    const tavrendol::paint::Vantage& v = view.camera;
    return {(screen_point.x - view.canvas.min.x - v.pan.x) / v.zoom,
            (screen_point.y - view.canvas.min.y - v.pan.y) / v.zoom};
  }

  // The key of the enabled command the last view offers under this label.
  std::optional<tavrendol::tools::CommandKey> command(std::string_view label) const {
    for (const tavrendol::tools::Command& c : view.commands.commands)
      if (!c.disabled && c.text() == label) return c.key;
    return std::nullopt;
  }

  // The wheel events that bring the camera to `zoom` with the canvas point
  // at the canvas centre: a zoom about the centre, then a pan.
  std::vector<tavrendol::kernel::Event> zoom_onto(tavrendol::geom::Pos2 world_point, float zoom) const {
    const tavrendol::geom::Pos2 centre{(view.canvas.min.x + view.canvas.max.x) / 2.0f,
                                       (view.canvas.min.y + view.canvas.max.y) / 2.0f};
    const float factor = zoom / view.camera.zoom;
    const tavrendol::paint::Vantage zoomed = view.camera.zoomed_about(view.canvas.min, centre, factor);
    std::vector<tavrendol::kernel::Event> events;
    events.push_back(host_event::zoom(factor, centre));
    events.push_back(host_event::pan(centre.x - view.canvas.min.x - zoomed.pan.x - zoomed.zoom * world_point.x,
                                     centre.y - view.canvas.min.y - zoomed.pan.y - zoomed.zoom * world_point.y));
    return events;
  }

  tavrendol::kernel::Session session;
  tavrendol::text::Shaper text{tavrendol::paint::FaceIndex::Roboto};
  tavrendol::kernel::View view;
  std::uint64_t now = 0;
};

// The spans of the frames it sees, as a tree with the time each took.
class SpanTree final : public tavrendol::base::Sink {
 public:
  SpanTree() { nodes_.push_back(Node{}); }

  bool enabled(tavrendol::base::Level level, std::string_view) const override {
    return level >= tavrendol::base::Level::Info;
  }
  void event(const tavrendol::base::Event&) override {}
  void enter(const tavrendol::base::SpanInfo& s) override {
    const std::size_t parent = open_.empty() ? 0 : open_.back();
    nodes_.push_back(Node{s.target, s.name, s.fields, 0.0, 1, {}, std::chrono::steady_clock::now()});
    nodes_[parent].children.push_back(nodes_.size() - 1);
    open_.push_back(nodes_.size() - 1);
  }
  void exit(const tavrendol::base::SpanInfo&) override {
    if (open_.empty()) return;
    Node& n = nodes_[open_.back()];
    n.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - n.start).count();
    open_.pop_back();
  }

  // Prints the tree: siblings of one name folded into one line (their count
  // and total), spans under `floor_ms` left out, a span's time outside its
  // children where that is a tenth of it or more, and the frame's time
  // outside every span.
  void dump(std::FILE* out, double frame_ms, double floor_ms = 0.05) const {
    double spanned = 0.0;
    for (std::size_t c : nodes_[0].children) spanned += nodes_[c].ms;
    print(out, nodes_[0].children, 1, floor_ms);
    std::fprintf(out, "  (outside any span: %.2f ms)\n", frame_ms - spanned);
  }

 private:
  struct Node {
    std::string_view target;
    std::string_view name;
    std::string fields;
    double ms = 0.0;
    int count = 1;
    std::vector<std::size_t> children;
    std::chrono::steady_clock::time_point start;
  };

  // Siblings of one target and name, in the order they first opened.
  struct Folded {
    const Node* first = nullptr;
    double ms = 0.0;
    int count = 0;
    std::vector<std::size_t> children;
  };

  void print(std::FILE* out, const std::vector<std::size_t>& siblings, int depth, double floor_ms) const {
    std::vector<Folded> folded;
    for (std::size_t i : siblings) {
      const Node& n = nodes_[i];
      auto it = std::find_if(folded.begin(), folded.end(), [&](const Folded& f) {
        return f.first->name == n.name && f.first->target == n.target;
      });
      if (it == folded.end()) {
        folded.push_back(Folded{&n, 0.0, 0, {}});
        it = folded.end() - 1;
      }
      it->ms += n.ms;
      it->count += 1;
      it->children.insert(it->children.end(), n.children.begin(), n.children.end());
    }
    int hidden = 0;
    double hidden_ms = 0.0;
    for (const Folded& f : folded) {
      if (f.ms < floor_ms) {
        ++hidden;
        hidden_ms += f.ms;
        continue;
      }
      const std::string label = std::string(f.first->name) + (f.count > 1 ? " x" + std::to_string(f.count) : "");
      std::fprintf(out, "%*s%-*s %9.2f ms  [%.*s]%s%s\n", 2 * depth, "", 44 - 2 * depth, label.c_str(), f.ms,
                   static_cast<int>(f.first->target.size()), f.first->target.data(),
                   f.first->fields.empty() ? "" : "  ", f.first->fields.c_str());
      print(out, f.children, depth + 1, floor_ms);
      // Time the span spent outside its children: work no inner span names.
      double inner = 0.0;
      for (std::size_t c : f.children) inner += nodes_[c].ms;
      if (!f.children.empty() && f.ms - inner >= std::max(floor_ms, 0.1 * f.ms))
        std::fprintf(out, "%*s(in %.*s itself: %.2f ms)\n", 2 * depth + 2, "", static_cast<int>(f.first->name.size()),
                     f.first->name.data(), f.ms - inner);
    }
    if (hidden > 0)
      std::fprintf(out, "%*s(%d shorter spans: %.2f ms)\n", 2 * depth, "", hidden, hidden_ms);
  }

  std::vector<Node> nodes_;
  std::vector<std::size_t> open_;
};

}  // namespace bench_support
