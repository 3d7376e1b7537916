// Runs kernel frames over a small document chosen by the input's first byte
// (the driver's settled 2 × 2 grid, the empty document, or one of the small
// hostile documents of fuzz/hostile.hpp) on batches decoded from the rest:
// pointer samples of any kind at any point, key flags, text answers (for
// the field on show or any other), actions the shell sends (stamps of any
// kind at any point and edit targets among them), command keys, ticks
// forward, backward and far, canvas and inset rectangles with NaN and
// infinite corners, and wheels. The actions include clipboard texts (real
// copies of the grid, some with a byte changed, and raw bytes), image and
// icon assets (valid, not images, over the size limit), block paths to
// missing blocks, revisions past the head, tags, navigation, copies, cuts
// and exports. Nothing may crash, no frame may end in a fatal error, and
// every revision the store writes reads back, through the document reader,
// to a document equal to the one folded.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "editor/widget/clipboard.hpp"
#include "fuzz/bytes.hpp"
#include "fuzz/hostile.hpp"
#include "kernel/dispatch.hpp"
#include "kernel/driving.hpp"
#include "kernel/frame.hpp"
#include "store/facade/doc.hpp"
#include "store/handle/clock.hpp"
#include "store/handle/store.hpp"
#include "store/memory/memory.hpp"
#include "store/record/identity.hpp"
#include "store/storage/any.hpp"
#include "text/shaper.hpp"
#include "tools/action.hpp"

namespace {

using namespace tavrendol;
using namespace tavrendol::kernel;

class FuzzInput : public tavrendol::fuzzing::Bytes {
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
  tavrendol::geom::Rect rect() {
    const float x0 = coord();
    const float y0 = coord();
    return tavrendol::geom::Rect{{x0, y0}, {x0 + coord(), y0 + coord()}};
  }
  std::string text() {
    std::string s(byte() % 8, '\0');
    for (char& c : s) c = static_cast<char>(byte());
    return s;
  }
};

// Clipboard texts of the grid as a copy would make them: shapes b2 and b3,
// and the pins of b2.
struct Clips {
  std::string shapes;
  std::string pins;
};

const tavrendol::kernel::SettledGrid& grid() {
  static const tavrendol::kernel::SettledGrid made(2);
  return made;
}

const Clips& clips() {
  static const Clips made = [] {
    namespace c = editor::widget;
    using tavrendol::editor::model::ShapeId;
    using tavrendol::editor::model::ShapeKind;
    tavrendol::kernel::Session session = grid().session();
    const tavrendol::editor::drawing::Drawing d = session.drawing();
    const std::vector<ShapeId> shapes{ShapeId{ShapeKind::Block, 2}, ShapeId{ShapeKind::Block, 3}};
    const std::vector<tavrendol::doc::PinId> pins{tavrendol::doc::PinId{5}, tavrendol::doc::PinId{6}};
    Clips out;
    if (auto clip = c::copy_selection(d, shapes)) out.shapes = clip->to_json().value_or("");
    if (auto clip = c::copy_pins(d, pins)) out.pins = clip->to_json().value_or("");
    return out;
  }();
  return made;
}

std::string clipboard_text(FuzzInput& in) {
  const std::uint8_t kind = in.byte();
  if (kind % 4 == 3) return in.text();
  std::string text = kind % 2 ? clips().pins : clips().shapes;
  if (kind % 4 == 2 && !text.empty()) text[in.raw<std::uint16_t>() % text.size()] = static_cast<char>(in.byte());
  return text;
}

tavrendol::doc::Asset asset(FuzzInput& in) {
  static const std::string square = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"/>";
  switch (in.byte() % 5) {
    case 0: return tavrendol::doc::Asset::svg(tavrendol::doc::Bytes(square.begin(), square.end()));
    case 1: {
      const std::string t = in.text();
      return tavrendol::doc::Asset::svg(tavrendol::doc::Bytes(t.begin(), t.end()));
    }
    case 2: {
      const std::string t = in.text();
      return tavrendol::doc::Asset::png(tavrendol::doc::Bytes(t.begin(), t.end()));
    }
    case 3: {
      // A PNG signature and an IHDR of the given size, no image data.
      tavrendol::doc::Bytes png{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
      for (int i = 0; i < 8; ++i) png.push_back(in.byte());
      return tavrendol::doc::Asset::png(std::move(png));
    }
    default: {
      // Made once: filling and hashing 4 MiB for every input was most of
      // the target's time. Copies share the payload.
      static const tavrendol::doc::Asset oversized =
          tavrendol::doc::Asset::svg(tavrendol::doc::Bytes(4 * 1024 * 1024 + 1, ' '));
      return oversized;
    }
  }
}

std::vector<tavrendol::editor::model::ShapeId> shapes(FuzzInput& in) {
  std::vector<tavrendol::editor::model::ShapeId> out(in.byte() % 4);
  for (auto& shape : out) shape = {static_cast<tavrendol::editor::model::ShapeKind>(in.byte() % 6), in.byte() % 10u};
  return out;
}

std::vector<tavrendol::doc::PinId> pins(FuzzInput& in) {
  std::vector<tavrendol::doc::PinId> out(in.byte() % 4);
  for (auto& pin : out) pin = tavrendol::doc::PinId{in.byte() % 24u};
  return out;
}

// The actions a shell sends on its own, with decoded payloads.
tavrendol::tools::Action action(FuzzInput& in) {
  namespace a = tools::action;
  switch (in.byte() % 30) {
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
    case 10: return a::ExpandBlock{tavrendol::doc::BlockId{in.byte() % 8u}};
    case 11: return a::Nudge{static_cast<std::int8_t>(in.byte()), static_cast<std::int8_t>(in.byte())};
    case 12: return a::Reroute{tavrendol::doc::RouteId{in.byte() % 16u}};
    case 13: return a::Paste{clipboard_text(in)};
    case 14: return a::SetIcon{tavrendol::doc::BlockId{in.byte() % 8u}, asset(in)};
    case 15: return a::PlaceImage{asset(in)};
    case 16: {
      std::vector<tavrendol::doc::BlockId> path(in.byte() % 4);
      for (auto& b : path) b = tavrendol::doc::BlockId{in.byte() % 8u};
      return a::SetPath{std::move(path)};
    }
    case 17: return a::ViewRev{tavrendol::doc::Rev{in.byte() % 12u}};
    case 18: return a::TagRev{static_cast<std::uint8_t>(in.byte() % 2), tavrendol::doc::Rev{in.byte() % 12u}, in.text()};
    case 19: return a::NavSelect{static_cast<std::uint8_t>(in.byte() % 2), tavrendol::doc::BlockId{in.byte() % 8u}};
    case 20: return a::CopyShapes{shapes(in)};
    case 21: return a::CutShapes{shapes(in)};
    case 22: return a::CopyPins{pins(in)};
    case 23: return a::CutPins{pins(in)};
    case 24: {
      // PDF now and then: it is the slow one.
      const std::uint8_t format = in.byte() % 8;
      std::optional<std::vector<tavrendol::editor::model::ShapeId>> list;
      if (in.byte() & 1) list = shapes(in);
      return a::Export{static_cast<std::uint8_t>(format == 7 ? 2 : format % 2), std::move(list)};
    }
    case 25: return a::FitToRect{tavrendol::geom::Rect{{NAN, 0.0f}, {10.0f, 10.0f}}};
    case 26: return a::Acknowledge{in.raw<std::uint64_t>()};
    case 27: {
      // Any kind byte: the creatable kinds and the ones that stamp nothing.
      const std::uint8_t kind = in.byte();
      const float x = in.coord();
      return a::Stamp{kind, tavrendol::geom::Pos2{x, in.coord()}};
    }
    case 28: {
      const std::uint32_t code = in.byte() % 13u;
      return a::EditTarget{code, in.byte() % 24u};
    }
    default: return a::ViewHead{};
  }
}

std::vector<Event> batch(FuzzInput& in, tavrendol::kernel::Session& session, tavrendol::kernel::Duration& now) {
  std::vector<Event> events;
  const std::size_t count = in.byte() % 12;
  for (std::size_t i = 0; i < count && !in.empty(); ++i) {
    switch (in.byte() % 10) {
      case 0:
      case 1: {
        const std::uint8_t kind = in.byte();
        events.emplace_back(tavrendol::kernel::event::Pointer{static_cast<std::uint8_t>(kind % 7), (kind & 0x80) != 0, in.coord(), in.coord()});
        break;
      }
      case 2: {
        const std::uint8_t f = in.byte();
        events.emplace_back(tavrendol::kernel::event::Modifiers{(f & 1) != 0, (f & 2) != 0, (f & 4) != 0});
        break;
      }
      case 3: {
        const std::uint64_t field = (in.byte() & 1) && session.edit_field ? *session.edit_field : in.raw<std::uint64_t>();
        tavrendol::paint::TextOutcome outcome;
        switch (in.byte() % 3) {
          case 0: outcome.value = tavrendol::paint::text_outcome::Commit{in.text()}; break;
          case 1: outcome.value = tavrendol::paint::text_outcome::Cancel{}; break;
          default: outcome.value = tavrendol::paint::text_outcome::Advance{in.text()}; break;
        }
        events.emplace_back(tavrendol::kernel::event::Text{field, std::move(outcome)});
        break;
      }
      case 4: events.emplace_back(tavrendol::kernel::event::Action{action(in)}); break;
      case 5: events.emplace_back(tavrendol::kernel::event::Command{tavrendol::tools::CommandKey{in.raw<std::uint16_t>()}}); break;
      case 6: {
        const std::uint8_t t = in.byte();
        if (t % 3 == 0) {
          now = tavrendol::kernel::duration_of(in.raw<std::uint64_t>(), in.raw<std::uint32_t>());
        } else if (t % 3 == 1) {
          now -= std::min(now, tavrendol::kernel::Duration{std::int64_t{in.byte()} * 1'000'000});
        } else {
          const auto step = tavrendol::kernel::Duration{std::int64_t{in.byte()} * 1'000'000};
          now = now > tavrendol::kernel::Duration::max() - step ? tavrendol::kernel::Duration::max() : now + step;
        }
        std::optional<tavrendol::kernel::Duration> step;
        if (t & 0x80) step = tavrendol::kernel::Duration{std::int64_t{in.byte()} * 1'000'000};
        events.emplace_back(tavrendol::kernel::event::Tick{step, now});
        break;
      }
      case 7: events.emplace_back(tavrendol::kernel::event::Canvas{in.rect()}); break;
      case 8: events.emplace_back(tavrendol::kernel::event::Inset{in.rect()}); break;
      default: events.emplace_back(tavrendol::kernel::event::Wheel{in.byte() % 3u, in.coord(), in.coord(), in.coord()}); break;
    }
  }
  return events;
}

[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// The documents a run may start from, by the input's first byte: the
// grid, the empty document, then each hostile kind.
constexpr std::uint8_t FIXTURES = 2 + tavrendol::fuzzing::HOSTILE_KINDS;

// A session over a fresh in-memory container whose revisions are the
// fixture's creating commit, if any.
tavrendol::kernel::Session open(std::uint8_t fixture) {
  if (fixture == 0) return grid().session();
  static const std::vector<std::optional<tavrendol::doc::Commit>> commits = [] {
    std::vector<std::optional<tavrendol::doc::Commit>> made(FIXTURES);
    for (std::uint8_t k = 0; k < tavrendol::fuzzing::HOSTILE_KINDS; ++k) {
      made[2 + k] = tavrendol::fuzzing::hostile(static_cast<tavrendol::fuzzing::Hostile>(k)).creating_commit("Opened");
    }
    return made;
  }();
  std::vector<tavrendol::doc::Commit> seeds;
  if (commits[fixture]) seeds.push_back(*commits[fixture]);
  const auto identity = tavrendol::store::record::Identity::from_environment();
  auto store = tavrendol::store::handle::Store::seeded(
      tavrendol::store::storage::Any(tavrendol::store::memory::Memory::make("fuzz.tvd")),
      tavrendol::store::handle::Clock::system(), std::move(seeds), identity);
  if (!store) broken("the fixture's container was not seeded");
  return tavrendol::kernel::Session::opening(tavrendol::store::facade::Doc::attached(std::move(*store)), identity);
}

// The content as the store keeps a revision of it: with the pictures its
// records name and no other, as a picture that no record names any more
// is not written with the revision.
tavrendol::doc::Content as_stored(const tavrendol::doc::Document& document) {
  tavrendol::doc::Content content = document.content();
  tavrendol::doc::AssetMap named;
  for (const tavrendol::doc::AssetHash& hash : document.referenced_assets()) {
    if (const tavrendol::doc::Asset* asset = content.assets.get(hash)) named.insert_or_assign(hash, *asset);
  }
  content.assets = std::move(named);
  return content;
}

// What the checks of the revisions written so far stand on: the last
// revision checked and its document as folded.
struct Folded {
  std::uint64_t rev = 0;
  tavrendol::doc::Document document;
};

// Checks that every revision the store wrote since the last one checked
// reads back as folded: a commit with operations folds onto the revision
// before, an undo or redo (a commit without any) restores an earlier
// revision, taken as read back, and the head is the session's.
void read_back(tavrendol::kernel::Session& session, Folded& folded) {
  const tavrendol::store::handle::Store* store = session.history.store();
  if (store == nullptr) return;
  const std::vector<tavrendol::doc::Commit>& commits = store->repo().commits();
  const std::uint64_t head = session.head().rev().value;
  for (std::uint64_t rev = folded.rev + 1; rev <= head; ++rev) {
    auto stored = session.history.document_at(tavrendol::doc::Rev{rev});
    if (!stored) broken("rev " + std::to_string(rev) + " was written and does not read back");
    const tavrendol::doc::Commit& commit = commits[rev - 1];
    if (!commit.ops.empty()) {
      auto next = folded.document.try_apply(commit);
      if (!next) broken("rev " + std::to_string(rev) + "'s commit does not fold again");
      if (!(as_stored(*next) == stored->content())) {
        broken("rev " + std::to_string(rev) + " reads back other than it was folded");
      }
      folded.document = std::move(*next);
    } else {
      // The restored revision keeps the pictures of the one before, which
      // later commits may name again.
      tavrendol::doc::Content restored = stored->content();
      for (const auto& [hash, asset] : folded.document.content().assets) {
        if (restored.assets.get(hash) == nullptr) restored.assets.insert_or_assign(hash, asset);
      }
      folded.document = tavrendol::doc::Document(std::move(restored));
    }
  }
  if (!(as_stored(folded.document) == as_stored(session.head()))) {
    broken("the head is not the document its revisions fold to");
  }
  folded = {head, session.head()};
}

}  // namespace

// A run of this target reaches tens of thousands of coverage features, and
// libFuzzer's entropic schedule keeps every feature seen fewer than 255
// times in a list of rare ones that it searches for each feature of every
// run: most of the process's time went there. Counting a feature rare only
// until its eighth sighting made a minute's runs three times as many, with
// more coverage. A threshold given on the command line stands.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static char threshold[] = "-entropic_feature_frequency_threshold=8";
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  const bool given = std::any_of(args.begin(), args.end(), [](const char* arg) {
    return std::string_view(arg).starts_with("-entropic_feature_frequency_threshold=");
  });
  if (!given) args.push_back(threshold);
  *argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static tavrendol::text::Shaper text(tavrendol::paint::FaceIndex::Roboto);
  FuzzInput in(data, size);
  tavrendol::kernel::Session session = open(in.byte() % FIXTURES);
  Folded folded{session.head().rev().value, session.head()};
  tavrendol::kernel::Duration now{0};
  // A frame on the driver's canvas first, so that most inputs act on a
  // drawn document.
  tavrendol::kernel::kernel(session, tavrendol::kernel::batch(16), text);
  for (int frames = 0; frames < 16 && !in.empty(); ++frames) {
    tavrendol::kernel::kernel(session, batch(in, session, now), text);
    read_back(session, folded);
  }
  return 0;
}
