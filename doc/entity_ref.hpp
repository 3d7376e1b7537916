#pragma once
// A reference to one object of a document, used to narrate operations and to
// list what a revision touched.

#include <compare>
#include <string>
#include <variant>

#include "doc/hash.hpp"
#include "doc/id.hpp"

namespace tavrendol::doc {

struct DocumentRef {
  friend constexpr auto operator<=>(DocumentRef, DocumentRef) = default;
};

// The nine cases in their fixed order: the document, the seven record kinds,
// an asset.
using EntityRef = std::variant<DocumentRef, BlockId, PinId, RouteId, RouteLabelId, TextId,
                               AreaId, ImageId, AssetHash>;

// "document", "block b3", "route-label x7", "asset <64 hex digits>", …
std::string to_string(const EntityRef& ref);

}  // namespace tavrendol::doc
