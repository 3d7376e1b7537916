/*
 * Draws a pin's or port's label lines at an anchor point, and the placeholders for missing ones.
 * Both functions use the same anchor and positions, so a placeholder lands where its missing line
 * would stand. Each line is tested on its own, so a real name can sit above a placeholder type.
 * Real lines take the PinText fill and placeholders PinLabelPlaceholder, with the name in the
 * theme's pin font and the type in pin_subtitle.
 */
#include "editor/render/pin_labels.hpp"

#include "editor/model/measure.hpp"
#include "editor/render/ink.hpp"

namespace tavrendol::editor::render {

using paint::Anchor;
using paint::VAlign;
using paint::Role;

void draw_pin_labels(paint::HAlign h, std::string_view name, std::string_view type_name,
                     const model::Style& style, float x, float y) {
  // A name whose first line is empty draws nothing, even if later lines have text.
  std::string_view name_line = model::first_line(name);
  std::string_view type_line = model::first_line(type_name);
  Anchor anchor{h, VAlign::Middle};
  if (!name_line.empty()) {
    style.renderer.text({x, y}, anchor, name_line, style.theme.pin, render::fill(style, Role::PinText));
  }
  if (!type_line.empty()) {
    style.renderer.text({x, y + TYPE_LINE_BELOW}, anchor, type_line, style.theme.pin_subtitle,
                        render::fill(style, Role::PinText));
  }
}

void draw_label_placeholders(paint::HAlign h, std::string_view name, std::string_view type_name,
                             const model::Style& style, float x, float y) {
  Anchor anchor{h, VAlign::Middle};
  // The same first_line test as draw_pin_labels, so for each line exactly one of the two functions
  // draws.
  if (model::first_line(name).empty()) {
    style.renderer.text({x, y}, anchor, ADD_NAME, style.theme.pin, render::fill(style, Role::PinLabelPlaceholder));
  }
  if (model::first_line(type_name).empty()) {
    style.renderer.text({x, y + TYPE_LINE_BELOW}, anchor, ADD_TYPE, style.theme.pin_subtitle,
                        render::fill(style, Role::PinLabelPlaceholder));
  }
}

}  // namespace tavrendol::editor::render
