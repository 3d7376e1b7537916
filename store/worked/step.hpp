#pragma once
// The two documents around one step, through which a record is looked up:
// from the document after the step when it is there, else from the one
// before, so that records the step deleted still answer.

#include "doc/document.hpp"

namespace tavrendol::store::worked {

struct Step {
  const doc::document::Document& after;
  const doc::document::Document& before;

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
