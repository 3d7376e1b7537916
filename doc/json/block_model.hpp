/*
 * Each specialisation derives from Record and supplies two constants. `expecting` is the name
 * reported when the text holds something other than the record. `fields` is a tuple binding each
 * key to a member pointer. The tuple's order is the order keys are written in and the order array
 * elements are matched to members, so moving an entry changes the written text and how array-form
 * text reads. A field whose codec is not its member type's own names that codec as a template
 * argument.
 */
#pragma once
// JSON forms of the records: a caption, an icon, the block, pin and route, and
// the text, area, image and route-label records. Keys in field order,
// defaults left out; read in any key order or as arrays of the fields.

#include <string_view>
#include <tuple>

#include "doc/block_model.hpp"
#include "doc/json/geometry.hpp"
#include "doc/json/ids.hpp"
#include "doc/json/record.hpp"
#include "doc/json/values.hpp"

namespace tavrendol::doc::json {

// Reading starts from a default-constructed Label, so an offset, side or hidden flag that the text
// leaves out keeps its default.
template <>
struct Codec<Label> : Record<Label> {
  using T = Label;
  static constexpr std::string_view expecting = "struct Label";
  static constexpr auto fields = std::tuple{
      field("name", &T::name),
      field("side", &T::side),
      field("offset", &T::offset),
      field("hidden", &T::hidden),
  };
};

template <>
struct Codec<Icon> : Record<Icon> {
  using T = Icon;
  static constexpr std::string_view expecting = "struct Icon";
  static constexpr auto fields = std::tuple{
      field("asset", &T::asset),
      field("rect", &T::rect),
  };
};

template <>
struct Codec<Block> : Record<Block> {
  using T = Block;
  static constexpr std::string_view expecting = "struct Block";
  static constexpr auto fields = std::tuple{
      field("parent", &T::parent), field("rect", &T::rect),   field("locked", &T::locked),
      field("role", &T::role),     field("icon", &T::icon),   field("title", &T::title),
      field("type_label", &T::type_label),
  };
};

template <>
struct Codec<Pin> : Record<Pin> {
  using T = Pin;
  static constexpr std::string_view expecting = "struct Pin";
  static constexpr auto fields = std::tuple{
      field("owner", &T::owner),   field("name", &T::name), field("type_name", &T::type_name),
      field("tag", &T::tag),       field("tag_hidden", &T::tag_hidden),
      field("rect", &T::rect),     field("slot", &T::slot), field("dir", &T::dir),
      field("port_accent", &T::port_accent),
      field("flip_lr", &T::flip_lr),
  };
};

template <>
struct Codec<Route> : Record<Route> {
  using T = Route;
  static constexpr std::string_view expecting = "struct Route";
  static constexpr auto fields = std::tuple{
      field("owner", &T::owner), field("name", &T::name), field("role", &T::role),
      field("waypoints", &T::waypoints), field("from", &T::from), field("to", &T::to),
  };
};

template <>
struct Codec<Text> : Record<Text> {
  using T = Text;
  static constexpr std::string_view expecting = "struct Text";
  static constexpr auto fields = std::tuple{
      field("owner", &T::owner),
      field("text", &T::text),
      field("pos", &T::pos),
      field("role", &T::role),
      field<Optional<NonZero>>("width", &T::width),
  };
};

template <>
struct Codec<Area> : Record<Area> {
  using T = Area;
  static constexpr std::string_view expecting = "struct Area";
  static constexpr auto fields = std::tuple{
      field("owner", &T::owner),
      field("rect", &T::rect),
      field("role", &T::role),
      field("title", &T::title),
  };
};

template <>
struct Codec<Image> : Record<Image> {
  using T = Image;
  static constexpr std::string_view expecting = "struct Image";
  static constexpr auto fields = std::tuple{
      field("owner", &T::owner),
      field("asset", &T::asset),
      field("rect", &T::rect),
  };
};

template <>
struct Codec<RouteLabel> : Record<RouteLabel> {
  using T = RouteLabel;
  static constexpr std::string_view expecting = "struct RouteLabel";
  static constexpr auto fields = std::tuple{
      field("owner", &T::owner),
      field("pos", &T::pos),
  };
};

}  // namespace tavrendol::doc::json
