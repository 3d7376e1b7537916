#pragma once
// The seven kinds of record, listed once. Per kind: its record, its update
// enumeration, its operation, the map that holds its records, the fold error
// for an identifier that is missing (or, for a creation, already taken) and
// its key in the document text; its letter and word sit on the kind's marker
// (doc/id.hpp). Code that treats every kind alike walks `for_each_kind`
// instead of naming the seven one by one.

#include <cstddef>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "doc/block_model.hpp"
#include "doc/fold_error.hpp"
#include "doc/id.hpp"
#include "doc/ops.hpp"
#include "doc/persistent_map.hpp"
#include "doc/updates.hpp"

namespace tavrendol::doc {

// The per-kind type maps, read as kind::Record<K>, kind::Map<K>, ...
namespace kind {

template <class K>
struct Table;

template <>
struct Table<BlockKind> {
  using Record = Block;
  using Update = BlockUpdate;
  using Invalid = fold_error::InvalidBlockId;
  static constexpr std::string_view key = "blocks";
};
template <>
struct Table<PinKind> {
  using Record = Pin;
  using Update = PinUpdate;
  using Invalid = fold_error::InvalidPinId;
  static constexpr std::string_view key = "pins";
};
template <>
struct Table<RouteKind> {
  using Record = Route;
  using Update = RouteUpdate;
  using Invalid = fold_error::InvalidRouteId;
  static constexpr std::string_view key = "routes";
};
template <>
struct Table<RouteLabelKind> {
  using Record = RouteLabel;
  using Update = RouteLabelUpdate;
  using Invalid = fold_error::InvalidRouteLabelId;
  static constexpr std::string_view key = "route_labels";
};
template <>
struct Table<TextKind> {
  using Record = Text;
  using Update = TextUpdate;
  using Invalid = fold_error::InvalidTextId;
  static constexpr std::string_view key = "texts";
};
template <>
struct Table<AreaKind> {
  using Record = Area;
  using Update = AreaUpdate;
  using Invalid = fold_error::InvalidAreaId;
  static constexpr std::string_view key = "areas";
};
template <>
struct Table<ImageKind> {
  using Record = Image;
  using Update = ImageUpdate;
  using Invalid = fold_error::InvalidImageId;
  static constexpr std::string_view key = "images";
};

// The kinds in their fixed order (each kind's `index`).
using All = std::tuple<BlockKind, PinKind, RouteKind, RouteLabelKind, TextKind, AreaKind, ImageKind>;
static_assert(std::tuple_size_v<All> == KIND_COUNT);

template <class K>
using Record = typename Table<K>::Record;
template <class K>
using Update = typename Table<K>::Update;
template <class K>
using Op = RecordOp<K, Record<K>, Update<K>>;

// Records of one kind by identifier, ascending (b9 before b10), each shared
// between the document values that did not change it.
template <class K>
using Map = PersistentMap<Id<K>, std::shared_ptr<const Record<K>>>;

// The kind's identifier error for an identifier.
template <class K>
FoldError invalid(Id<K> id) {
  return {typename Table<K>::Invalid{id}};
}

// Calls f.template operator()<K>() for each kind, in order.
template <class F>
constexpr void for_each_kind(F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f.template operator()<std::tuple_element_t<I, All>>(), ...);
  }(std::make_index_sequence<KIND_COUNT>{});
}

// Whether f.template operator()<K>() holds for every kind, stopping at the
// first that does not.
template <class F>
constexpr bool all_kinds(F&& f) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (f.template operator()<std::tuple_element_t<I, All>>() && ...);
  }(std::make_index_sequence<KIND_COUNT>{});
}

}  // namespace kind

}  // namespace tavrendol::doc
