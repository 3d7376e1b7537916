/*
 * Carries out the update enumerations: each apply visits the variant with one lambda per case, and
 * that lambda assigns the carried value to the field the case names, leaving every other field as
 * it was. Caption cases of blocks and areas hand their inner LabelUpdate to the Label apply, so a
 * caption also changes one field at a time. A text's width is the only case that does more than
 * assign.
 */
#include "doc/updates.hpp"

#include "base/overloaded.hpp"

namespace tavrendol::doc {

using base::Overloaded;

void apply(Label& label, const LabelUpdate& update) {
  // Overloaded must cover every alternative of the variant: adding a case to an update without a
  // lambda here stops std::visit from compiling.
  std::visit(Overloaded{
                 [&](const label_update::Name& u) { label.name = u.value; },
                 [&](const label_update::Side& u) { label.side = u.value; },
                 [&](const label_update::Offset& u) { label.offset = u.value; },
                 [&](const label_update::Hidden& u) { label.hidden = u.value; },
             },
             update);
}

void apply(Block& block, const BlockUpdate& update) {
  // Title and TypeLabel are separate cases because the block holds two captions; each reaches only
  // its own.
  std::visit(Overloaded{
                 [&](const block_update::Parent& u) { block.parent = u.value; },
                 [&](const block_update::Rect& u) { block.rect = u.value; },
                 [&](const block_update::Locked& u) { block.locked = u.value; },
                 [&](const block_update::Role& u) { block.role = u.value; },
                 [&](const block_update::Icon& u) { block.icon = u.value; },
                 [&](const block_update::Title& u) { apply(block.title, u.value); },
                 [&](const block_update::TypeLabel& u) { apply(block.type_label, u.value); },
             },
             update);
}

void apply(Pin& pin, const PinUpdate& update) {
  // A Slot update replaces side and offset at once, so a caller that changes only one must pass
  // the other unchanged.
  std::visit(Overloaded{
                 [&](const pin_update::Owner& u) { pin.owner = u.value; },
                 [&](const pin_update::Name& u) { pin.name = u.value; },
                 [&](const pin_update::TypeName& u) { pin.type_name = u.value; },
                 [&](const pin_update::Tag& u) { pin.tag = u.value; },
                 [&](const pin_update::TagHidden& u) { pin.tag_hidden = u.value; },
                 [&](const pin_update::Rect& u) { pin.rect = u.value; },
                 [&](const pin_update::Slot& u) { pin.slot = u.value; },
                 [&](const pin_update::Dir& u) { pin.dir = u.value; },
                 [&](const pin_update::PortAccent& u) { pin.port_accent = u.value; },
                 [&](const pin_update::FlipLr& u) { pin.flip_lr = u.value; },
             },
             update);
}

void apply(Route& route, const RouteUpdate& update) {
  // Waypoints replaces the list wholesale: the route keeps none of its old points, and an empty
  // list leaves it with none.
  std::visit(Overloaded{
                 [&](const route_update::Owner& u) { route.owner = u.value; },
                 [&](const route_update::Name& u) { route.name = u.value; },
                 [&](const route_update::Role& u) { route.role = u.value; },
                 [&](const route_update::Waypoints& u) { route.waypoints = u.value; },
             },
             update);
}

void apply(RouteLabel& label, const RouteLabelUpdate& update) {
  std::visit(Overloaded{
                 [&](const route_label_update::Owner& u) { label.owner = u.value; },
                 [&](const route_label_update::Pos& u) { label.pos = u.value; },
             },
             update);
}

void apply(Text& text, const TextUpdate& update) {
  // Width is the one case that looks at its value, mapping 0 to an absent width instead of storing
  // it.
  std::visit(Overloaded{
                 [&](const text_update::Owner& u) { text.owner = u.value; },
                 [&](const text_update::Text& u) { text.text = u.value; },
                 [&](const text_update::Pos& u) { text.pos = u.value; },
                 [&](const text_update::Role& u) { text.role = u.value; },
                 [&](const text_update::Width& u) {
                   // A stored width of 0 would be written and then refused on
                   // reading; 0 means no width instead.
                   if (u.value == 0) {
                     // Width{0} leaves text.width empty whatever it held.
                     text.width.reset();
                   } else {
                     // Width{12}, for example, stores 12; any nonzero value is kept as given.
                     text.width = u.value;
                   }
                 },
             },
             update);
}

void apply(Area& area, const AreaUpdate& update) {
  // An area's Title forwards to the Label apply like a block's captions.
  std::visit(Overloaded{
                 [&](const area_update::Owner& u) { area.owner = u.value; },
                 [&](const area_update::Rect& u) { area.rect = u.value; },
                 [&](const area_update::Role& u) { area.role = u.value; },
                 [&](const area_update::Title& u) { apply(area.title, u.value); },
             },
             update);
}

void apply(Image& image, const ImageUpdate& update) {
  // Rect here is a ScreenRect, unlike the GridRect of blocks and pins, and is stored unchanged.
  std::visit(Overloaded{
                 [&](const image_update::Owner& u) { image.owner = u.value; },
                 [&](const image_update::Asset& u) { image.asset = u.value; },
                 [&](const image_update::Rect& u) { image.rect = u.value; },
             },
             update);
}

}  // namespace tavrendol::doc
