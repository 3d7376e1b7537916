// Runs kernel frames over a small settled grid on batches decoded from the
// input: pointer samples of any kind at any point, key flags, text answers
// (for the field on show or any other), actions the shell sends (stamps of
// any kind at any point and edit targets among them), command
// keys, ticks forward, backward and far, canvas and inset rectangles with
// NaN and infinite corners, and wheels. Nothing may crash, and no frame may
// end in a fatal error.

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/bytes.hpp"
#include "kernel/driving.hpp"
#include "kernel/frame.hpp"
#include "text/shaper.hpp"
#include "tools/action.hpp"

namespace {

using namespace tavrendol;
using namespace tavrendol::kernel;

class Input : public tavrendol::fuzzing::Bytes {
 public:
  using Bytes::Bytes;

  // Mostly points on the grid's blocks and pins; sometimes the extremes.
  float coord() {
    const std::uint8_t kind = byte();
    switch (kind % 10) {
      case 0: return std::numeric_limits<float>::quiet_NaN();
      case 1: return (kind & 16) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
      case 2: return raw<float>();
      default: return static_cast<float>(byte()) * 2.0f;
    }
  }
  geom::Rect rect() {
    const float x0 = coord();
    const float y0 = coord();
    return geom::Rect{{x0, y0}, {x0 + coord(), y0 + coord()}};
  }
  std::string text() {
    std::string s(byte() % 8, '\0');
    for (char& c : s) c = static_cast<char>(byte());
    return s;
  }
};

// The actions a shell sends on its own, with decoded payloads.
tools::Action action(Input& in) {
  namespace a = tools::action;
  switch (in.byte() % 16) {
    case 0: return a::FitContent{};
    case 1: return a::FitToRect{in.rect()};
    case 2: return a::Zoom{static_cast<std::uint8_t>(in.byte() % 2)};
    case 3: return a::RouterDiagnostics{};
    case 4: return a::FrameRateDiagnostics{};
    case 5: return a::Acknowledge{in.byte()};
    case 6: return a::GoUp{};
    case 7: return a::Undo{};
    case 8: return a::Redo{};
    case 9: return a::SwitchTool{static_cast<std::uint8_t>(in.byte() % 27)};
    case 10: return a::ExpandBlock{doc::id::BlockId{in.byte() % 8u}};
    case 11: return a::Nudge{static_cast<std::int8_t>(in.byte()), static_cast<std::int8_t>(in.byte())};
    case 12: return a::Reroute{doc::id::RouteId{in.byte() % 16u}};
    case 14: {
      // Any kind byte: the creatable kinds and the ones that stamp nothing.
      const std::uint8_t kind = in.byte();
      const float x = in.coord();
      return a::Stamp{kind, geom::Pos2{x, in.coord()}};
    }
    case 15: {
      const std::uint32_t code = in.byte() % 13u;
      return a::EditTarget{code, in.byte() % 24u};
    }
    default: return a::ViewHead{};
  }
}

std::vector<Event> batch(Input& in, const session::Session& session, clock::Duration& now) {
  std::vector<Event> events;
  const std::size_t count = in.byte() % 12;
  for (std::size_t i = 0; i < count && !in.empty(); ++i) {
    switch (in.byte() % 10) {
      case 0:
      case 1: {
        const std::uint8_t kind = in.byte();
        events.emplace_back(event::Pointer{static_cast<std::uint8_t>(kind % 7), (kind & 0x80) != 0, in.coord(), in.coord()});
        break;
      }
      case 2: {
        const std::uint8_t f = in.byte();
        events.emplace_back(event::Modifiers{(f & 1) != 0, (f & 2) != 0, (f & 4) != 0});
        break;
      }
      case 3: {
        const std::uint64_t field = (in.byte() & 1) && session.edit_field ? *session.edit_field : in.raw<std::uint64_t>();
        paint::interaction::TextOutcome outcome;
        switch (in.byte() % 3) {
          case 0: outcome.value = paint::interaction::text_outcome::Commit{in.text()}; break;
          case 1: outcome.value = paint::interaction::text_outcome::Cancel{}; break;
          default: outcome.value = paint::interaction::text_outcome::Advance{in.text()}; break;
        }
        events.emplace_back(event::Text{field, std::move(outcome)});
        break;
      }
      case 4: events.emplace_back(event::Action{action(in)}); break;
      case 5: events.emplace_back(event::Command{tools::commands::CommandKey{in.raw<std::uint16_t>()}}); break;
      case 6: {
        const std::uint8_t t = in.byte();
        if (t % 3 == 0) {
          now = clock::duration_of(in.raw<std::uint64_t>(), in.raw<std::uint32_t>());
        } else if (t % 3 == 1) {
          now -= std::min(now, clock::Duration{std::int64_t{in.byte()} * 1'000'000});
        } else {
          const auto step = clock::Duration{std::int64_t{in.byte()} * 1'000'000};
          now = now > clock::Duration::max() - step ? clock::Duration::max() : now + step;
        }
        std::optional<clock::Duration> step;
        if (t & 0x80) step = clock::Duration{std::int64_t{in.byte()} * 1'000'000};
        events.emplace_back(event::Tick{step, now});
        break;
      }
      case 7: events.emplace_back(event::Canvas{in.rect()}); break;
      case 8: events.emplace_back(event::Inset{in.rect()}); break;
      default: events.emplace_back(event::Wheel{in.byte() % 3u, in.coord(), in.coord(), in.coord()}); break;
    }
  }
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static text::shaper::Shaper text(paint::font::FaceIndex::Roboto);
  static const driving::SettledGrid grid(2);
  Input in(data, size);
  session::Session session = grid.session();
  clock::Duration now{0};
  // A frame on the driver's canvas first, so that most inputs act on a
  // drawn grid.
  kernel::kernel(session, driving::batch(16), text);
  for (int frames = 0; frames < 16 && !in.empty(); ++frames) kernel::kernel(session, batch(in, session, now), text);
  return 0;
}
