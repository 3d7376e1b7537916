/*
 * Builds the selection overlay from the offered commands. The rectangle and count are copied in.
 * The accent picker's first Accent effect is traced to its target in the document to pick the role
 * and colour shown. The I/O picker's first PinType effect yields the direction its pins share. A
 * picker with no matching command leaves its fields at their defaults.
 */
#include "kernel/chrome/overlay.hpp"

#include <span>

namespace tavrendol::kernel::chrome {

using editor::drawing::Drawing;
using editor::drawing::DrawingView;
using paint::Role;
using tools::Command;
using tools::CommandSet;

namespace {

constexpr std::uint8_t PIN_DIRECTION_PICKER = 15;  // "I/O"
constexpr std::uint8_t ACCENT_PICKER = 16;         // "Accent"

// The accent target codes of the accent commands.
enum class AccentTarget : std::uint32_t { Block = 0, Port = 1, Route = 2, Area = 3, TextBox = 4 };

// Returns the first command, in order, that has the given variant, is not a second command, and
// whose effect holds an Effect; null when none does.
template <class Effect>
const Effect* first_offered(const CommandSet& commands, std::uint8_t variant) {
  for (const Command& command : commands.commands) {
    if (command.second || command.key.variant() != variant) continue;
    const tools::Effect* effect = command.act.effect();
    if (effect == nullptr) continue;
    if (const auto* wanted = std::get_if<Effect>(&effect->value)) return wanted;
  }
  return nullptr;
}

// The target's role value, and the role it shows without an accent; none
// for a target the document does not hold.
struct TargetRole {
  std::uint8_t value = 0;
  Role fallback = Role::AccentDefault;
};

std::optional<TargetRole> target_role(const doc::Document& document, const tools::effect::Accent& target) {
  auto value = [](doc::Role role) { return static_cast<std::uint8_t>(role); };
  // A target code outside the enum matches no case and, like a missing element, yields none.
  switch (static_cast<AccentTarget>(target.target)) {
    case AccentTarget::Block:
      if (const auto* b = document.block(doc::BlockId{target.id})) return TargetRole{value(b->role)};
      break;
    case AccentTarget::Port:
      if (const auto* p = document.pin(doc::PinId{target.id})) return TargetRole{value(p->port_accent)};
      break;
    case AccentTarget::Route:
      if (const auto* r = document.route(doc::RouteId{target.id})) return TargetRole{value(r->role)};
      break;
    case AccentTarget::Area:
      // Areas and text boxes fall back to their stroke role; the other targets keep AccentDefault.
      if (const auto* a = document.area(doc::AreaId{target.id})) return TargetRole{value(a->role), Role::AreaStroke};
      break;
    case AccentTarget::TextBox:
      if (const auto* t = document.text(doc::TextId{target.id}))
        return TargetRole{value(t->role), Role::TextBoxStroke};
      break;
  }
  return std::nullopt;
}

// An empty list, a pin not shown on a shape, or two differing directions all give
// NO_COMMON_DIRECTION.
std::uint8_t common_direction(const DrawingView& drawing, std::span<const doc::PinId> pins) {
  std::optional<doc::PinDir> common;
  for (doc::PinId pin : pins) {
    auto shown = drawing.pin_on_shape(pin);
    if (!shown) return NO_COMMON_DIRECTION;
    const doc::PinDir dir = shown->second->dir;
    if (common && *common != dir) return NO_COMMON_DIRECTION;
    common = dir;
  }
  return common ? static_cast<std::uint8_t>(*common) : NO_COMMON_DIRECTION;
}

}  // namespace

Overlay Overlay::of(const DrawingView& drawing, const paint::Theme& theme, const geom::Rect& rect,
                    std::uint64_t count, const CommandSet& commands) {
  Overlay overlay;
  overlay.rect = rect;
  overlay.count = count;

  if (const auto* target = first_offered<tools::effect::Accent>(commands, ACCENT_PICKER)) {
    const auto view = drawing.view();
    const std::optional<TargetRole> found = target_role(view.document, *target);
    Role role = Role::AccentDefault;
    // Role value k ≥ 1 maps to accent k − 1, so value 3 becomes Accent0 + 2. Value 0 shows the
    // target's fallback role, and a missing target shows AccentDefault.
    if (found && found->value >= 1) {
      role = static_cast<Role>(static_cast<std::uint8_t>(Role::Accent0) + (found->value - 1));
      overlay.own_accent = true;
    } else if (found) {
      role = found->fallback;
    }
    // Set whenever an accent command is offered, even when the target was not found.
    overlay.accent_resolved = true;
    overlay.role = role;
    overlay.accent = theme.resolve(role);
  }
  if (const auto* io = first_offered<tools::effect::PinType>(commands, PIN_DIRECTION_PICKER))
    overlay.direction = common_direction(drawing, io->pins);
  return overlay;
}

}  // namespace tavrendol::kernel::chrome
