/*
 * Looks records up through a Step. Each accessor passes a lambda that calls the matching Document
 * accessor to either, which tries first and turns to fallback only when first returns null.
 */
#include "store/worked/step.hpp"

namespace tavrendol::store::worked {

namespace {

// Generic over the record kind: Lookup takes a document and an identifier and returns a pointer,
// so one body serves all seven accessors. The result is null only when both lookups are.
template <class Id, class Lookup>
auto either(const Step& step, Id id, Lookup lookup) noexcept {
  auto found = lookup(step.first, id);
  return found != nullptr ? found : lookup(step.fallback, id);
}

}  // namespace

using doc::Document;

const doc::Block* Step::block(doc::BlockId id) const noexcept {
  return either(*this, id, [](const Document& d, auto i) { return d.block(i); });
}
const doc::Pin* Step::pin(doc::PinId id) const noexcept {
  return either(*this, id, [](const Document& d, auto i) { return d.pin(i); });
}
const doc::Route* Step::route(doc::RouteId id) const noexcept {
  return either(*this, id, [](const Document& d, auto i) { return d.route(i); });
}
const doc::RouteLabel* Step::route_label(doc::RouteLabelId id) const noexcept {
  return either(*this, id, [](const Document& d, auto i) { return d.route_label(i); });
}
const doc::Text* Step::text(doc::TextId id) const noexcept {
  return either(*this, id, [](const Document& d, auto i) { return d.text(i); });
}
const doc::Area* Step::area(doc::AreaId id) const noexcept {
  return either(*this, id, [](const Document& d, auto i) { return d.area(i); });
}
const doc::Image* Step::image(doc::ImageId id) const noexcept {
  return either(*this, id, [](const Document& d, auto i) { return d.image(i); });
}

}  // namespace tavrendol::store::worked
