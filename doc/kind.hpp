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

namespace tavrendol::doc::kind {

template <class K>
struct Table;

template <>
struct Table<id::BlockKind> {
  using Record = block_model::Block;
  using Update = block_model::BlockUpdate;
  using Invalid = document::fold_error::InvalidBlockId;
  static constexpr std::string_view key = "blocks";
};
template <>
struct Table<id::PinKind> {
  using Record = block_model::Pin;
  using Update = block_model::PinUpdate;
  using Invalid = document::fold_error::InvalidPinId;
  static constexpr std::string_view key = "pins";
};
template <>
struct Table<id::RouteKind> {
  using Record = block_model::Route;
  using Update = block_model::RouteUpdate;
  using Invalid = document::fold_error::InvalidRouteId;
  static constexpr std::string_view key = "routes";
};
template <>
struct Table<id::RouteLabelKind> {
  using Record = block_model::RouteLabel;
  using Update = block_model::RouteLabelUpdate;
  using Invalid = document::fold_error::InvalidRouteLabelId;
  static constexpr std::string_view key = "route_labels";
};
template <>
struct Table<id::TextKind> {
  using Record = block_model::Text;
  using Update = block_model::TextUpdate;
  using Invalid = document::fold_error::InvalidTextId;
  static constexpr std::string_view key = "texts";
};
template <>
struct Table<id::AreaKind> {
  using Record = block_model::Area;
  using Update = block_model::AreaUpdate;
  using Invalid = document::fold_error::InvalidAreaId;
  static constexpr std::string_view key = "areas";
};
template <>
struct Table<id::ImageKind> {
  using Record = block_model::Image;
  using Update = block_model::ImageUpdate;
  using Invalid = document::fold_error::InvalidImageId;
  static constexpr std::string_view key = "images";
};

// The kinds in their fixed order (each kind's `index`).
using All = std::tuple<id::BlockKind, id::PinKind, id::RouteKind, id::RouteLabelKind, id::TextKind, id::AreaKind,
                       id::ImageKind>;
static_assert(std::tuple_size_v<All> == id::KIND_COUNT);

template <class K>
using Record = typename Table<K>::Record;
template <class K>
using Update = typename Table<K>::Update;
template <class K>
using Op = opcode::RecordOp<K, Record<K>, Update<K>>;

// Records of one kind by identifier, ascending (b9 before b10), each shared
// between the document values that did not change it.
template <class K>
using Map = PersistentMap<id::Id<K>, std::shared_ptr<const Record<K>>>;

// The kind's identifier error for an identifier.
template <class K>
document::FoldError invalid(id::Id<K> id) {
  return {typename Table<K>::Invalid{id}};
}

// Calls f.template operator()<K>() for each kind, in order.
template <class F>
constexpr void for_each_kind(F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (f.template operator()<std::tuple_element_t<I, All>>(), ...);
  }(std::make_index_sequence<id::KIND_COUNT>{});
}

// Whether f.template operator()<K>() holds for every kind, stopping at the
// first that does not.
template <class F>
constexpr bool all_kinds(F&& f) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (f.template operator()<std::tuple_element_t<I, All>>() && ...);
  }(std::make_index_sequence<id::KIND_COUNT>{});
}

}  // namespace tavrendol::doc::kind
