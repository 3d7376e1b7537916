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

template <>
struct Codec<block_model::Label> : Record<block_model::Label> {
  using T = block_model::Label;
  static constexpr std::string_view expecting = "struct Label";
  static constexpr auto fields = std::tuple{
      field("name", &T::name),
      field("side", &T::side),
      field("offset", &T::offset),
      field("hidden", &T::hidden),
  };
};

template <>
struct Codec<block_model::Icon> : Record<block_model::Icon> {
  using T = block_model::Icon;
  static constexpr std::string_view expecting = "struct Icon";
  static constexpr auto fields = std::tuple{
      field("asset", &T::asset),
      field("rect", &T::rect),
  };
};

template <>
struct Codec<block_model::Block> : Record<block_model::Block> {
  using T = block_model::Block;
  static constexpr std::string_view expecting = "struct Block";
  static constexpr auto fields = std::tuple{
      field("parent", &T::parent), field("rect", &T::rect),   field("locked", &T::locked),
      field("role", &T::role),     field("icon", &T::icon),   field("title", &T::title),
      field("type_label", &T::type_label),
  };
};

template <>
struct Codec<block_model::Pin> : Record<block_model::Pin> {
  using T = block_model::Pin;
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
struct Codec<block_model::Route> : Record<block_model::Route> {
  using T = block_model::Route;
  static constexpr std::string_view expecting = "struct Route";
  static constexpr auto fields = std::tuple{
      field("owner", &T::owner), field("name", &T::name), field("role", &T::role),
      field("waypoints", &T::waypoints), field("from", &T::from), field("to", &T::to),
  };
};

template <>
struct Codec<block_model::Text> : Record<block_model::Text> {
  using T = block_model::Text;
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
struct Codec<block_model::Area> : Record<block_model::Area> {
  using T = block_model::Area;
  static constexpr std::string_view expecting = "struct Area";
  static constexpr auto fields = std::tuple{
      field("owner", &T::owner),
      field("rect", &T::rect),
      field("role", &T::role),
      field("title", &T::title),
  };
};

template <>
struct Codec<block_model::Image> : Record<block_model::Image> {
  using T = block_model::Image;
  static constexpr std::string_view expecting = "struct Image";
  static constexpr auto fields = std::tuple{
      field("owner", &T::owner),
      field("asset", &T::asset),
      field("rect", &T::rect),
  };
};

template <>
struct Codec<block_model::RouteLabel> : Record<block_model::RouteLabel> {
  using T = block_model::RouteLabel;
  static constexpr std::string_view expecting = "struct RouteLabel";
  static constexpr auto fields = std::tuple{
      field("owner", &T::owner),
      field("pos", &T::pos),
  };
};

}  // namespace tavrendol::doc::json
