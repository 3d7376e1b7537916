#pragma once
// The two documents around one step, through which a record is looked up:
// in `first` when it is there, else in `fallback`, so that records that one
// side of the step lacks still answer. Callers choose which side comes
// first.

#include "doc/document.hpp"

namespace tavrendol::store::worked {

struct Step {
  const doc::Document& first;
  const doc::Document& fallback;

  // Null when the identifier names a record in neither document. The
  // pointers live as long as the documents do.
  const doc::Block* block(doc::BlockId id) const noexcept;
  const doc::Pin* pin(doc::PinId id) const noexcept;
  const doc::Route* route(doc::RouteId id) const noexcept;
  const doc::RouteLabel* route_label(doc::RouteLabelId id) const noexcept;
  const doc::Text* text(doc::TextId id) const noexcept;
  const doc::Area* area(doc::AreaId id) const noexcept;
  const doc::Image* image(doc::ImageId id) const noexcept;
};

}  // namespace tavrendol::store::worked
