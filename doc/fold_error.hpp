#pragma once
// Why folding refused a commit: the first thing wrong, one case per check.

#include <cstdint>
#include <string>
#include <variant>

#include "doc/entity_ref.hpp"
#include "doc/geometry.hpp"
#include "doc/hash.hpp"
#include "doc/id.hpp"
#include "doc/unreadable.hpp"

namespace tavrendol::doc {

// Assets above this many bytes are refused.
inline constexpr std::uint64_t ASSET_LIMIT = 4194304;

namespace fold_error {

struct InvalidBlockId { BlockId block; friend bool operator==(InvalidBlockId, InvalidBlockId) = default; };
struct InvalidPinId { PinId pin; friend bool operator==(InvalidPinId, InvalidPinId) = default; };
struct InvalidRouteId { RouteId route; friend bool operator==(InvalidRouteId, InvalidRouteId) = default; };
struct InvalidRouteLabelId {
  RouteLabelId label;
  friend bool operator==(InvalidRouteLabelId, InvalidRouteLabelId) = default;
};
struct InvalidTextId { TextId text; friend bool operator==(InvalidTextId, InvalidTextId) = default; };
struct InvalidAreaId { AreaId area; friend bool operator==(InvalidAreaId, InvalidAreaId) = default; };
struct InvalidImageId { ImageId image; friend bool operator==(InvalidImageId, InvalidImageId) = default; };
struct InvalidBlockParent {
  BlockId block;
  BlockId parent;
  friend bool operator==(InvalidBlockParent, InvalidBlockParent) = default;
};
struct InvalidPinOwner {
  PinId pin;
  BlockId owner;
  friend bool operator==(InvalidPinOwner, InvalidPinOwner) = default;
};
struct InvalidRouteOwner {
  RouteId route;
  BlockId owner;
  friend bool operator==(InvalidRouteOwner, InvalidRouteOwner) = default;
};
struct InvalidRouteFrom {
  RouteId route;
  PinId pin;
  friend bool operator==(InvalidRouteFrom, InvalidRouteFrom) = default;
};
struct InvalidRouteTo {
  RouteId route;
  PinId pin;
  friend bool operator==(InvalidRouteTo, InvalidRouteTo) = default;
};
struct InvalidRouteLabelOwner {
  RouteLabelId label;
  RouteId owner;
  friend bool operator==(InvalidRouteLabelOwner, InvalidRouteLabelOwner) = default;
};
struct InvalidTextOwner {
  TextId text;
  BlockId owner;
  friend bool operator==(InvalidTextOwner, InvalidTextOwner) = default;
};
struct InvalidAreaOwner {
  AreaId area;
  BlockId owner;
  friend bool operator==(InvalidAreaOwner, InvalidAreaOwner) = default;
};
struct InvalidTop { BlockId top; friend bool operator==(InvalidTop, InvalidTop) = default; };
struct InvalidImageOwner {
  ImageId image;
  BlockId owner;
  friend bool operator==(InvalidImageOwner, InvalidImageOwner) = default;
};
struct BlockCycle { BlockId block; friend bool operator==(BlockCycle, BlockCycle) = default; };
struct AssetHashMismatch {
  AssetHash asset;
  friend bool operator==(const AssetHashMismatch&, const AssetHashMismatch&) = default;
};
struct AssetTooLarge {
  AssetHash asset;
  std::uint64_t len = 0;
  friend bool operator==(const AssetTooLarge&, const AssetTooLarge&) = default;
};
// A record holding a value that reading refuses (doc/extent.hpp): written
// into a revision, it would never read back. `record` names one of the seven
// record kinds.
struct RecordOutOfExtent {
  EntityRef record;
  OutOfExtent why;
  friend bool operator==(const RecordOutOfExtent&, const RecordOutOfExtent&) = default;
};
// A value that reading refuses for what it is (doc/readable.hpp): a string
// that is not UTF-8, a text box's width of 0, a number that names no case.
// `holder` names the record that holds it, the document (its name) or the
// asset (its kind).
struct UnreadableValue {
  EntityRef holder;
  Unreadable why;
  friend bool operator==(const UnreadableValue&, const UnreadableValue&) = default;
};
}  // namespace fold_error

struct FoldError {
  // The twenty cases in their fixed order, then the refusals of values that
  // would not read back.
  using Case = std::variant<fold_error::InvalidBlockId, fold_error::InvalidPinId, fold_error::InvalidRouteId,
                            fold_error::InvalidRouteLabelId, fold_error::InvalidTextId, fold_error::InvalidAreaId,
                            fold_error::InvalidImageId, fold_error::InvalidBlockParent, fold_error::InvalidPinOwner,
                            fold_error::InvalidRouteOwner, fold_error::InvalidRouteFrom, fold_error::InvalidRouteTo,
                            fold_error::InvalidRouteLabelOwner, fold_error::InvalidTextOwner,
                            fold_error::InvalidAreaOwner, fold_error::InvalidTop, fold_error::InvalidImageOwner,
                            fold_error::BlockCycle, fold_error::AssetHashMismatch, fold_error::AssetTooLarge,
                            fold_error::RecordOutOfExtent, fold_error::UnreadableValue>;
  Case value;

  // "Pin p3 owner b9 is not a block in the document", "block b2 lies outside
  // the document: coordinate 2000000 is outside the document extent
  // (±1048576)", "text t5 would not read back: width: invalid value:
  // integer `0`, expected a nonzero u32", …
  std::string message() const;

  friend bool operator==(const FoldError&, const FoldError&) = default;
};

// The case name and its values: InvalidPinOwner(p3, b9); a digest in its
// debug form; RecordOutOfExtent(b2, Coordinate(2000000)),
// UnreadableValue(t5, Zero(width)).
std::string debug_string(const FoldError& error);

}  // namespace tavrendol::doc
