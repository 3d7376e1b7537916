/*
 * Works out what a commit worked on. Worked::of takes the commit's entities from handle::named and
 * asks scope_of about each in turn, keeping the first scope found. scope_of looks records up
 * through a Step over two documents and maps each kind of entity to a block: none for the document
 * and assets, otherwise a parent or an owner.
 */
#include "store/worked/worked.hpp"

#include "base/overloaded.hpp"
#include "store/handle/named.hpp"
#include "store/worked/step.hpp"

namespace tavrendol::store::worked {

using doc::BlockId;

Worked Worked::of(const doc::Document& document, const doc::Commit& commit) {
  // scope starts at BlockId{}, the value that is kept when no entity has a scope, for example in
  // an empty commit or one made only of creations.
  Worked worked{.touched = handle::named(commit), .scope = BlockId{}};
  for (const doc::EntityRef& entity : worked.touched) {
    // Passing the document twice means the fallback never applies. The break stops at the first
    // entity with any scope, including a scope of 0.
    if (std::optional<BlockId> scope = scope_of(document, document, entity)) {
      worked.scope = *scope;
      break;
    }
  }
  return worked;
}

std::optional<BlockId> scope_of(const doc::Document& first, const doc::Document& fallback,
                                const doc::EntityRef& entity) {
  const Step step{first, fallback};
  auto owner = [](const auto* record) -> std::optional<BlockId> {
    if (record == nullptr) return std::nullopt;
    return record->owner;
  };
  return std::visit(
      base::Overloaded{
          [](const doc::DocumentRef&) -> std::optional<BlockId> { return std::nullopt; },
          [](const doc::AssetHash&) -> std::optional<BlockId> { return std::nullopt; },
          [&](doc::BlockId id) -> std::optional<BlockId> {
            const auto* block = step.block(id);
            if (block == nullptr) return std::nullopt;
            return block->parent;
          },
          [&](doc::PinId id) -> std::optional<BlockId> {
            const auto* pin = step.pin(id);
            if (pin == nullptr) return std::nullopt;
            const auto* block = step.block(pin->owner);
            // A pin whose owning block is in neither document still gives BlockId{} rather than
            // none, unlike a pin that is missing itself.
            return block != nullptr ? block->parent : BlockId{};
          },
          [&](doc::RouteId id) { return owner(step.route(id)); },
          [&](doc::TextId id) { return owner(step.text(id)); },
          [&](doc::AreaId id) { return owner(step.area(id)); },
          [&](doc::ImageId id) { return owner(step.image(id)); },
          [&](doc::RouteLabelId id) -> std::optional<BlockId> {
            const auto* label = step.route_label(id);
            if (label == nullptr) return std::nullopt;
            // A label's owner is a route, so its scope is that route's owner; a missing route
            // gives none through owner's null check.
            return owner(step.route(label->owner));
          },
      },
      entity);
}

}  // namespace tavrendol::store::worked
