/*
 * Converts a selection into its list of shapes by visiting the variant with one lambda per case. A
 * single Shape becomes a one-element vector, so callers can treat Shape and Shapes alike. Route
 * and Pins map to nullopt rather than an empty list.
 */
#include "editor/model/deletable.hpp"

#include "base/overloaded.hpp"

namespace tavrendol::editor::model {

std::optional<std::vector<ShapeId>> Deletable::shapes() const {
  return std::visit(base::Overloaded{
                        [](const deletable::Shape& s) -> std::optional<std::vector<ShapeId>> {
                          return std::vector<ShapeId>{s.shape};
                        },
                        [](const deletable::Shapes& s) -> std::optional<std::vector<ShapeId>> { return s.shapes; },
                        [](const deletable::Route&) -> std::optional<std::vector<ShapeId>> { return std::nullopt; },
                        [](const deletable::Pins&) -> std::optional<std::vector<ShapeId>> { return std::nullopt; },
                    },
                    value);
}

}  // namespace tavrendol::editor::model
