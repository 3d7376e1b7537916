#pragma once
// Operations: each creates, updates or deletes one record, changes the
// diagram's name or top block, or adds an image payload. Edits only ever
// produce operations; folding applies them.

#include <string>
#include <variant>

#include "doc/asset.hpp"
#include "doc/block_model.hpp"
#include "doc/entity_ref.hpp"
#include "doc/hash.hpp"
#include "doc/id.hpp"
#include "doc/updates.hpp"

namespace tavrendol::doc {

// The payload of an operation on the document itself.
namespace document_update {
struct SetName { std::string name; friend bool operator==(const SetName&, const SetName&) = default; };
// 0 clears the top block.
struct SetTop { BlockId top; friend bool operator==(SetTop, SetTop) = default; };
}  // namespace document_update
using DocumentUpdate = std::variant<document_update::SetName, document_update::SetTop>;

// Create carries a whole record, Update one field's new value, Delete nothing.
// Folding requires the identifier to be absent for a create and present for
// the other two.
template <class E>
struct Create {
  E record;
  friend bool operator==(const Create&, const Create&) = default;
};
template <class U>
struct Update {
  U update;
  friend bool operator==(const Update&, const Update&) = default;
};
struct Delete {
  friend constexpr bool operator==(Delete, Delete) = default;
};
template <class E, class U>
using Crud = std::variant<Create<E>, Update<U>, Delete>;

// An operation on one record of kind K.
template <class K, class E, class U>
struct RecordOp {
  using Kind = K;
  using Record = E;
  using RecordUpdate = U;
  Id<K> id;
  Crud<E, U> crud;
  friend bool operator==(const RecordOp&, const RecordOp&) = default;
};

using BlockOp = RecordOp<BlockKind, Block, BlockUpdate>;
using PinOp = RecordOp<PinKind, Pin, PinUpdate>;
using RouteOp = RecordOp<RouteKind, Route, RouteUpdate>;
using RouteLabelOp = RecordOp<RouteLabelKind, RouteLabel, RouteLabelUpdate>;
using TextOp = RecordOp<TextKind, Text, TextUpdate>;
using AreaOp = RecordOp<AreaKind, Area, AreaUpdate>;
using ImageOp = RecordOp<ImageKind, Image, ImageUpdate>;

// Adding an image payload under its digest; always a creation.
struct AssetOp {
  AssetHash hash;
  Asset asset;
  friend bool operator==(const AssetOp&, const AssetOp&) = default;
};

// One operation; the nine cases in their fixed order.
using OpCodes = std::variant<DocumentUpdate, BlockOp, PinOp, RouteOp, RouteLabelOp, TextOp, AreaOp, ImageOp, AssetOp>;

// What the operation touches.
EntityRef entity(const OpCodes& op);

// One line: the touched entity's text and a verb, as in "pin p3 delete",
// "document update" or "asset <64 hex digits> create".
std::string narrate(const OpCodes& op);

}  // namespace tavrendol::doc
