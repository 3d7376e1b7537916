#pragma once
// The records of a diagram. Every field has a default and a record made of
// nothing but defaults is valid data; references between records are checked
// by folding, not here. A record's own identifier is the key of its map in the
// document, not a field.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/geometry.hpp"
#include "doc/hash.hpp"
#include "doc/id.hpp"
#include "doc/values.hpp"

namespace tavrendol::doc {

// The caption of a block (its title and its type label) or of an area.
struct Label {
  std::string name;
  LabelSide side = LabelSide::Top;
  // Horizontal offset from the caption's anchor on the shape, canvas units.
  FracVal offset;
  bool hidden = false;
  friend bool operator==(const Label&, const Label&) = default;
};

// The picture on a block. An all-zero digest means no icon, whatever the
// rectangle holds. The rectangle is in diagram canvas units, not relative to
// the block.
struct Icon {
  AssetHash asset;
  ScreenRect rect;

  bool is_none() const noexcept { return asset.is_zero(); }
  friend bool operator==(const Icon&, const Icon&) = default;
};

// A rectangle on the grid that may hold other blocks; its pins sit on its
// west and east sides.
struct Block {
  BlockId parent;  // 0 = the outermost level
  GridRect rect;   // inside the parent, grid units
  bool locked = false;
  Role role = Role::Accent0;
  Icon icon;
  Label title;
  Label type_label;
  friend bool operator==(const Block&, const Block&) = default;
};

// A connection point: a slot on its owner's outline seen from outside, a port
// of its own inside the owner's scope or when it has no owner.
struct Pin {
  BlockId owner;  // 0 = the outermost level
  std::string name;
  std::string type_name;
  std::string tag;
  bool tag_hidden = false;
  GridRect rect;  // the port, in the grid of the scope that draws it
  PinSlot slot;
  PinDir dir = PinDir::Input;
  Role port_accent = Role::Accent0;
  // The port faces one way when the slot side and this flag agree (West with
  // false, East with true) and the other way when they differ.
  bool flip_lr = false;
  friend bool operator==(const Pin&, const Pin&) = default;
};

// A wire from one pin to another, inside the scope of its owner block.
struct Route {
  BlockId owner;  // 0 = the outermost level
  std::string name;
  Role role = Role::Accent0;
  // The stored course, in order; the router rebuilds the corners from it.
  std::vector<Waypoint> waypoints;
  PinId from;
  PinId to;
  friend bool operator==(const Route&, const Route&) = default;
};

// A free text box inside the scope of its owner block.
struct Text {
  BlockId owner;  // 0 = the outermost level
  std::string text;
  GridPoint pos;  // top-left corner
  Role role = Role::Accent0;
  // The wrapping width in grid units, at least 1; none = as wide as the text.
  std::optional<std::uint32_t> width;
  friend bool operator==(const Text&, const Text&) = default;
};

// A framed rectangle with a caption inside the scope of its owner block.
struct Area {
  BlockId owner;  // 0 = the outermost level
  GridRect rect;
  Role role = Role::Accent0;
  Label title;
  friend bool operator==(const Area&, const Area&) = default;
};

// A picture inside the scope of its owner block; the digest names an entry of
// the document's asset map.
struct Image {
  BlockId owner;  // 0 = the outermost level
  AssetHash asset;
  ScreenRect rect;  // diagram canvas units
  friend bool operator==(const Image&, const Image&) = default;
};

// A label on a wire. It shows the name of its route at `pos`, the distance
// along the route's course from its start, in canvas units.
struct RouteLabel {
  RouteId owner;
  FracVal pos;
  friend bool operator==(const RouteLabel&, const RouteLabel&) = default;
};

}  // namespace tavrendol::doc
