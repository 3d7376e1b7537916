#pragma once
// What the headless driver runs the engine on: the settled grid fixture, a
// generated n × n grid of adders with every wire's corners settled, kept as
// the one commit that creates it with the courses settling laid for it, and
// the batch builder that gives every synthetic frame its clock tick and its
// 800 × 600 canvas.
//
// The fixture's failures are fatal: the driver has no one to report them to,
// and a grid that does not settle or seed is a fault of the engine.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "doc/commit.hpp"
#include "doc/index.hpp"
#include "editor/present/presentation.hpp"
#include "kernel/event.hpp"
#include "kernel/session.hpp"

namespace tavrendol::kernel {

// The step every synthetic tick reports: one frame at 60 Hz, rounded.
inline constexpr Duration FRAME_STEP = std::chrono::milliseconds{16};

class SettledGrid {
 public:
  // The grid of size n, its wires' corners settled, as one "Generated"
  // commit onto the empty document. Fatal when the grid does not settle
  // ("the grid settles") or comes out empty ("a grid to create").
  explicit SettledGrid(std::size_t n);

  // A session over a fresh in-memory container "scale.tvd" whose first
  // revision is the grid, authored by the environment's user. Fatal when
  // the container cannot be seeded ("the container"). The session starts
  // with the courses that settling laid for the grid, shared with the
  // fixture until it writes, instead of laying them again in its first
  // frame, with the index settling read, instead of indexing the head
  // anew, and with the routing scene settling left and the alignment
  // features of the opening scope, instead of building them in its first
  // edit.
  Session session() const&;
  // The same session from a fixture used up: the store takes the commit
  // and the session the courses instead of copies of them.
  Session session() &&;

  const doc::Commit& commit() const noexcept { return commit_; }

 private:
  struct Settled;
  static Settled settle(std::size_t n);
  explicit SettledGrid(Settled settled);
  static Session opening(doc::Commit commit, std::optional<editor::present::RouteGeometries> courses,
                         std::optional<doc::DocIndex> index,
                         std::shared_ptr<const editor::widget::RoutingScene> scene,
                         std::shared_ptr<const editor::widget::ScopeFeatures> features);

  doc::Commit commit_;
  // The courses presented for the settled grid and the index they were
  // presented with, the routing scene of the scope settling routed and the
  // alignment features of the scope a session opens on, all for the
  // settled document; none when settling ran out of rounds.
  std::optional<editor::present::RouteGeometries> courses_;
  std::optional<doc::DocIndex> index_;
  std::shared_ptr<const editor::widget::RoutingScene> scene_;
  std::shared_ptr<const editor::widget::ScopeFeatures> features_;
};

// One frame's events at `now_ms` milliseconds on the shell's clock: a tick of
// 16 ms, the canvas (0, 0, 800, 600), then `extra` in its order.
std::vector<Event> batch(std::uint64_t now_ms, std::vector<Event> extra = {});

}  // namespace tavrendol::kernel
