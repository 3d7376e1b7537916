#pragma once
// The clipboard: what copy and cut hand to the shell and what paste reads
// back. A snapshot holds self-contained copies of the records a selection
// depends on (its delete closure) and the image payloads they name; the
// clipboard wraps it with its origin, a copy or a cut from one document.
//
// The clipboard text is compact JSON with a fixed layout:
//
//   {"V2":{"snapshot":{"blocks":[["b12",{…}],…],"pins":[…],"routes":[…],
//     "labels":[…],"texts":[…],"areas":[…],"images":[…],"assets":[{"svg":…}]},
//     "origin":"Copy"}}
//
// with "PinsV2" in place of "V2" for pins copied on their own, and
// {"Cut":{"from":<document key>}} as the origin of a cut. Records and assets
// take the document's own JSON forms. Reading is lenient where the shell or
// an older writer may differ (members in any order, the array forms, unknown
// keys) and strict everywhere else; a refused text reads as nothing at all.
//
// Pasting is in paste.hpp.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/index.hpp"
#include "doc/snapshot.hpp"
#include "editor/edit/delete.hpp"
#include "geom/grid_rect.hpp"

namespace tavrendol::editor::edit {

using View = doc::DocIndex::View;
using Snapshot = doc::Snapshot;

inline constexpr std::string_view CLIPBOARD_TARGET = "tavrendol_editor::edit::clipboard";

// Where a snapshot came from. The key of a cut is the document key (the
// nonce) of the document it was cut from: pasting a cut back into that
// document restores the records under their own identifiers.
namespace origin {
struct Copy {
  friend constexpr bool operator==(Copy, Copy) = default;
};
struct Cut {
  std::uint64_t from = 0;
  friend constexpr bool operator==(Cut, Cut) = default;
};
}  // namespace origin
using Origin = std::variant<origin::Copy, origin::Cut>;

struct Clipboard {
  enum class Case : std::uint8_t {
    V2,      // shapes with what they drag along
    PinsV2,  // pins only, pasted onto a block
  };

  Case kind = Case::V2;
  Snapshot snapshot;
  Origin origin;

  static Clipboard v2(Snapshot snapshot, Origin origin) { return {Case::V2, std::move(snapshot), origin}; }
  static Clipboard pins_v2(Snapshot snapshot, Origin origin) { return {Case::PinsV2, std::move(snapshot), origin}; }

  // The clipboard text; none when an SVG payload is not UTF-8.
  std::optional<std::string> to_json() const;
  // The clipboard a text holds; none for any text it refuses, with nothing
  // kept of it.
  static std::optional<Clipboard> from_json(std::string_view text);

  friend bool operator==(const Clipboard&, const Clipboard&) = default;
};

// The snapshot of a closure taken from the document: each kind's records in
// the closure's order (parents before children for blocks), then the assets
// that its blocks' icons and its images name, in digest byte order, each
// once. Records and payloads the document lacks are left out.
Snapshot snapshot_of(const doc::Document& document, const Closure& closure);

// The top-left grid corner of the snapshot's roots (the records whose parent
// or owner block is not in the snapshot), each axis on its own; none without
// roots. Routes and route labels never count.
std::optional<geom::GridPoint> snapshot_origin(const Snapshot& snapshot);

// The cut edit: the closure of the targets (pins of locked blocks and pins
// the view lacks are left out first), its snapshot as the view shows it, and
// its deletes appended to the builder. Always a V2 clipboard with origin Cut
// from `from`, empty when nothing was left to cut.
Clipboard cut(const View& view, std::span<const Item> targets, std::uint64_t from,
              doc::CommitBuilder& builder);

}  // namespace tavrendol::editor::edit
