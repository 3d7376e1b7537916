/*
 * Fills the title block's three cell groups in a fixed order and turns cell values into strings,
 * joining path segments through join.
 */
#include "editor/model/title_block.hpp"

#include <algorithm>

#include "base/overloaded.hpp"
#include "editor/model/content_path.hpp"

namespace tavrendol::editor::model {

std::string Value::text() const {
  return std::visit(base::Overloaded{
                        [](const Text& t) { return t.text; },
                        [](const Path& p) { return model::join(p.segments); },
                    },
                    value);
}

std::size_t Grid::head_rows() const { return std::max(identity.size(), version.size()); }

Grid TitleBlock::grid(std::span<const std::string> segments) const {
  // The array is static so the fallback path's borrowed span stays valid after grid returns; a
  // local array would leave the Path dangling.
  static const std::string root[] = {"Root"};
  Grid g;
  // Only the diagram name is drawn unmuted.
  g.identity.push_back({{Value::Text{name}}, "Diagram:", false});
  g.identity.push_back({{Value::Text{author}}, "Author:", true});
  g.version.push_back({{Value::Text{std::to_string(rev)}}, "Rev:", true});
  if (date) g.version.push_back({{Value::Text{*date}}, "Date:", true});
  // The date and provenance rows are added only when present, so version and origin hold one or
  // two cells each.
  g.origin.push_back({{Value::Path{segments.empty() ? std::span<const std::string>(root) : segments}}, "Path:", true});
  if (provenance) g.origin.push_back({{Value::Text{provenance->line()}}, "From:", true});
  return g;
}

}  // namespace tavrendol::editor::model
