#pragma once
// The two documents around one step, through which a record is looked up:
// in `first` when it is there, else in `fallback`, so that records that one
// side of the step lacks still answer. Callers choose which side comes
// first.

#include "doc/document.hpp"

namespace tavrendol::store::worked {

struct Step {
  const doc::document::Document& first;
  const doc::document::Document& fallback;

  // Null when the identifier names a record in neither document. The
  // pointers live as long as the documents do.
  const doc::block_model::Block* block(doc::id::BlockId id) const noexcept;
  const doc::block_model::Pin* pin(doc::id::PinId id) const noexcept;
  const doc::block_model::Route* route(doc::id::RouteId id) const noexcept;
  const doc::block_model::RouteLabel* route_label(doc::id::RouteLabelId id) const noexcept;
  const doc::block_model::Text* text(doc::id::TextId id) const noexcept;
  const doc::block_model::Area* area(doc::id::AreaId id) const noexcept;
  const doc::block_model::Image* image(doc::id::ImageId id) const noexcept;
};

}  // namespace tavrendol::store::worked
