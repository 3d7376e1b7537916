#pragma once
// The update enumerations: each case replaces one field of a record (or one
// field of a caption) with the value it carries. Applying never fails and
// never checks the value; folding validates references afterwards.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "doc/block_model.hpp"

namespace tavrendol::doc {

namespace label_update {
struct Name { std::string value; friend bool operator==(const Name&, const Name&) = default; };
struct Side { LabelSide value = LabelSide::Top; friend bool operator==(Side, Side) = default; };
struct Offset { FracVal value; friend bool operator==(Offset, Offset) = default; };
struct Hidden { bool value = false; friend bool operator==(Hidden, Hidden) = default; };
}  // namespace label_update
using LabelUpdate = std::variant<label_update::Name, label_update::Side, label_update::Offset, label_update::Hidden>;

namespace block_update {
struct Parent { BlockId value; friend bool operator==(Parent, Parent) = default; };
struct Rect { GridRect value; friend bool operator==(const Rect&, const Rect&) = default; };
struct Locked { bool value = false; friend bool operator==(Locked, Locked) = default; };
struct Role { doc::Role value = doc::Role::Accent0; friend bool operator==(Role, Role) = default; };
// The whole icon: digest and rectangle together.
struct Icon { doc::Icon value; friend bool operator==(const Icon&, const Icon&) = default; };
struct Title { LabelUpdate value; friend bool operator==(const Title&, const Title&) = default; };
struct TypeLabel { LabelUpdate value; friend bool operator==(const TypeLabel&, const TypeLabel&) = default; };
}  // namespace block_update
using BlockUpdate = std::variant<block_update::Parent, block_update::Rect, block_update::Locked, block_update::Role,
                                 block_update::Icon, block_update::Title, block_update::TypeLabel>;

namespace pin_update {
struct Owner { BlockId value; friend bool operator==(Owner, Owner) = default; };
struct Name { std::string value; friend bool operator==(const Name&, const Name&) = default; };
struct TypeName { std::string value; friend bool operator==(const TypeName&, const TypeName&) = default; };
struct Tag { std::string value; friend bool operator==(const Tag&, const Tag&) = default; };
struct TagHidden { bool value = false; friend bool operator==(TagHidden, TagHidden) = default; };
struct Rect { GridRect value; friend bool operator==(const Rect&, const Rect&) = default; };
// The whole slot: side and offset together.
struct Slot { PinSlot value; friend bool operator==(const Slot&, const Slot&) = default; };
struct Dir { PinDir value = PinDir::Input; friend bool operator==(Dir, Dir) = default; };
struct PortAccent { doc::Role value = doc::Role::Accent0; friend bool operator==(PortAccent, PortAccent) = default; };
struct FlipLr { bool value = false; friend bool operator==(FlipLr, FlipLr) = default; };
}  // namespace pin_update
using PinUpdate = std::variant<pin_update::Owner, pin_update::Name, pin_update::TypeName, pin_update::Tag,
                               pin_update::TagHidden, pin_update::Rect, pin_update::Slot, pin_update::Dir,
                               pin_update::PortAccent, pin_update::FlipLr>;

// A route's ends cannot be updated: rewiring deletes the route and creates a
// new one.
namespace route_update {
struct Owner { BlockId value; friend bool operator==(Owner, Owner) = default; };
struct Name { std::string value; friend bool operator==(const Name&, const Name&) = default; };
struct Role { doc::Role value = doc::Role::Accent0; friend bool operator==(Role, Role) = default; };
// The whole list, in order.
struct Waypoints { std::vector<Waypoint> value; friend bool operator==(const Waypoints&, const Waypoints&) = default; };
}  // namespace route_update
using RouteUpdate = std::variant<route_update::Owner, route_update::Name, route_update::Role, route_update::Waypoints>;

namespace route_label_update {
struct Owner { RouteId value; friend bool operator==(Owner, Owner) = default; };
struct Pos { FracVal value; friend bool operator==(Pos, Pos) = default; };
}  // namespace route_label_update
using RouteLabelUpdate = std::variant<route_label_update::Owner, route_label_update::Pos>;

namespace text_update {
struct Owner { BlockId value; friend bool operator==(Owner, Owner) = default; };
struct Text { std::string value; friend bool operator==(const Text&, const Text&) = default; };
struct Pos { GridPoint value; friend bool operator==(Pos, Pos) = default; };
struct Role { doc::Role value = doc::Role::Accent0; friend bool operator==(Role, Role) = default; };
// A wrapping width in grid units; 0 clears the width, since a stored width is
// at least 1.
struct Width { std::uint32_t value = 0; friend bool operator==(Width, Width) = default; };
}  // namespace text_update
using TextUpdate = std::variant<text_update::Owner, text_update::Text, text_update::Pos, text_update::Role,
                                text_update::Width>;

namespace area_update {
struct Owner { BlockId value; friend bool operator==(Owner, Owner) = default; };
struct Rect { GridRect value; friend bool operator==(const Rect&, const Rect&) = default; };
struct Role { doc::Role value = doc::Role::Accent0; friend bool operator==(Role, Role) = default; };
struct Title { LabelUpdate value; friend bool operator==(const Title&, const Title&) = default; };
}  // namespace area_update
using AreaUpdate = std::variant<area_update::Owner, area_update::Rect, area_update::Role, area_update::Title>;

namespace image_update {
struct Owner { BlockId value; friend bool operator==(Owner, Owner) = default; };
struct Asset { AssetHash value; friend bool operator==(const Asset&, const Asset&) = default; };
struct Rect { ScreenRect value; friend bool operator==(const Rect&, const Rect&) = default; };
}  // namespace image_update
using ImageUpdate = std::variant<image_update::Owner, image_update::Asset, image_update::Rect>;

// Replaces exactly the field that the update names; values are copied, so the
// update stays intact for a later fold of the same commit. Call these
// qualified (doc::apply): an update is a std::variant, so an
// unqualified call also finds std::apply, which does not compile for it.
void apply(Label& label, const LabelUpdate& update);
void apply(Block& block, const BlockUpdate& update);
void apply(Pin& pin, const PinUpdate& update);
void apply(Route& route, const RouteUpdate& update);
void apply(RouteLabel& label, const RouteLabelUpdate& update);
void apply(Text& text, const TextUpdate& update);
void apply(Area& area, const AreaUpdate& update);
void apply(Image& image, const ImageUpdate& update);

}  // namespace tavrendol::doc
