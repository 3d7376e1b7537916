#include "store/worked/step.hpp"

namespace tavrendol::store::worked {

namespace {

template <class Id, class Lookup>
auto either(const Step& step, Id id, Lookup lookup) noexcept {
  auto found = lookup(step.first, id);
  return found != nullptr ? found : lookup(step.fallback, id);
}

}  // namespace

using doc::document::Document;

const doc::block_model::Block* Step::block(doc::id::BlockId id) const noexcept {
  return either(*this, id, [](const Document& d, auto i) { return d.block(i); });
}
const doc::block_model::Pin* Step::pin(doc::id::PinId id) const noexcept {
  return either(*this, id, [](const Document& d, auto i) { return d.pin(i); });
}
const doc::block_model::Route* Step::route(doc::id::RouteId id) const noexcept {
  return either(*this, id, [](const Document& d, auto i) { return d.route(i); });
}
const doc::block_model::RouteLabel* Step::route_label(doc::id::RouteLabelId id) const noexcept {
  return either(*this, id, [](const Document& d, auto i) { return d.route_label(i); });
}
const doc::block_model::Text* Step::text(doc::id::TextId id) const noexcept {
  return either(*this, id, [](const Document& d, auto i) { return d.text(i); });
}
const doc::block_model::Area* Step::area(doc::id::AreaId id) const noexcept {
  return either(*this, id, [](const Document& d, auto i) { return d.area(i); });
}
const doc::block_model::Image* Step::image(doc::id::ImageId id) const noexcept {
  return either(*this, id, [](const Document& d, auto i) { return d.image(i); });
}

}  // namespace tavrendol::store::worked
