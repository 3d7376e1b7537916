// The shapes of one frame of the headless driver's grid: scope [b1] of
// build_scale(50) holds 2 500 adders with 10 000 pins and 100 ports. Drawing
// them through the shapes' render functions into a recording is measured
// beside replaying the very calls they make into a fresh recording, so that
// the difference is what the shapes themselves cost.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "editor/model/block_shape.hpp"
#include "editor/model/port_shape.hpp"
#include "editor/model/render_mode.hpp"
#include "editor/model/style.hpp"
#include "editor/render/block_render.hpp"
#include "editor/render/port_render.hpp"
#include "paint/record.hpp"
#include "paint/theme.hpp"
#include "text/shaper.hpp"

#include "bench/call_capture.hpp"

namespace {

using namespace tavrendol;
using tavrendol::geom::Pos2;

// The accents of a scope whose routes carry none: every lookup misses.
struct NoAccents {
  std::optional<std::uint8_t> pin(tavrendol::doc::PinId) const { return std::nullopt; }
};

namespace call = bench_support::call;

// The calls the replay makes: the shapes' strokes, fills and plain texts.
// Their measures are left out, as they are the shapes' own work, and a text
// keeps the theme's own font of the same size, so that a replay hands the
// recording the font the shapes did.
std::vector<call::Call> drawn_calls(std::vector<call::Call> captured, const tavrendol::paint::Theme& theme) {
  std::vector<call::Call> out;
  out.reserve(captured.size());
  for (call::Call& c : captured) {
    if (std::holds_alternative<call::Measure>(c) || std::holds_alternative<call::Rotated>(c) ||
        std::holds_alternative<call::Image>(c)) {
      continue;
    }
    if (auto* text = std::get_if<call::Text>(&c)) {
      if (text->wrapped) continue;
      const tavrendol::paint::Font* same = &theme.title;
      for (const tavrendol::paint::Font* f : {&theme.title, &theme.block_type, &theme.pin, &theme.pin_subtitle,
                                              &theme.tag, &theme.route}) {
        if (f->size == text->font.size) {
          same = f;
          break;
        }
      }
      text->font = *same;
    }
    out.push_back(std::move(c));
  }
  return out;
}

struct Frame {
  tavrendol::text::Shaper shaper{tavrendol::paint::FaceIndex::Roboto};
  tavrendol::paint::Theme theme = tavrendol::paint::Theme::from_embedded();
  tavrendol::paint::SharedEasing easing = std::make_shared<tavrendol::paint::Cell<tavrendol::paint::Easing>>();
  tavrendol::doc::Document document = tavrendol::doc::fixtures::build_scale(50);
  tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::of(document);
  std::vector<tavrendol::editor::model::BlockShape> blocks;
  std::vector<tavrendol::editor::model::PortShape> ports;
  std::vector<call::Call> calls;
  std::size_t ops = 0;

  Frame() {
    const tavrendol::doc::BlockId scope(1);
    const tavrendol::doc::BlockIndex& inside = *index.scope(scope);
    for (tavrendol::doc::BlockId child : inside.blocks) {
      tavrendol::editor::model::BlockShape shape{document.block(child), {}, false};
      if (const tavrendol::doc::BlockIndex* own = index.scope(child)) {
        for (tavrendol::doc::PinId pin : own->pins) shape.pins.push_back({pin, document.pin(pin)});
        for (tavrendol::doc::BlockId grandchild : own->blocks) shape.has_children |= document.block(grandchild) != nullptr;
      }
      blocks.push_back(std::move(shape));
    }
    for (tavrendol::doc::PinId pin : inside.pins) ports.push_back({document.pin(pin), pin});

    // Warm the shaper's cache as earlier frames would have, and keep the
    // calls of the frame.
    tavrendol::paint::Recording warm = recording();
    bench_support::CallCapture capture(warm);
    draw(capture);
    calls = drawn_calls(std::move(capture.calls), theme);
    ops = warm.ops().size();
  }

  tavrendol::paint::Recording recording() {
    return tavrendol::paint::Recording(shaper, tavrendol::paint::Vantage{{12.0f, -30.0f}, 1.5f}, Pos2{0.0f, 40.0f},
                                    theme.palette, tavrendol::paint::Tick{}, easing, std::nullopt);
  }

  void draw(tavrendol::paint::Renderer& r) {
    const tavrendol::editor::model::Style style{theme, r, 1.0f};
    const tavrendol::editor::model::RenderMode normal = tavrendol::editor::model::render_mode::Normal{};
    NoAccents accents;
    for (const auto& b : blocks) tavrendol::editor::render::render_ng(b, normal, style);
    for (const auto& b : blocks) tavrendol::editor::render::render_pins_ng(b, accents, normal, style);
    for (const auto& p : ports) tavrendol::editor::render::render_ng(p, accents, normal, style);
  }

  void replay(tavrendol::paint::Recording& r) const { bench_support::replay(calls, r); }
};

Frame& frame() {
  static Frame f;
  return f;
}

// Every block body, every block's pins and every port of the scope, drawn
// by the shapes into a fresh recording.
void BM_RenderScopeShapes(benchmark::State& state) {
  Frame& f = frame();
  for (auto _ : state) {
    tavrendol::paint::Recording r = f.recording();
    r.reserve(f.ops);
    f.draw(r);
    benchmark::DoNotOptimize(r.ops().data());
  }
  state.counters["calls"] = static_cast<double>(f.calls.size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.calls.size()));
}
BENCHMARK(BM_RenderScopeShapes)->Unit(benchmark::kMillisecond);

// The same calls, captured once, replayed into a fresh recording: the floor
// that the shapes are held to.
void BM_ReplayScopeCalls(benchmark::State& state) {
  Frame& f = frame();
  for (auto _ : state) {
    tavrendol::paint::Recording r = f.recording();
    r.reserve(f.ops);
    f.replay(r);
    benchmark::DoNotOptimize(r.ops().data());
  }
  state.counters["calls"] = static_cast<double>(f.calls.size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.calls.size()));
}
BENCHMARK(BM_ReplayScopeCalls)->Unit(benchmark::kMillisecond);

}  // namespace
