#include "editor/model/title_block.hpp"

#include <algorithm>

#include "base/overloaded.hpp"
#include "editor/model/content_path.hpp"

namespace tavrendol::editor::title_block {

std::string Value::text() const {
  return std::visit(base::Overloaded{
                        [](const Text& t) { return t.text; },
                        [](const Path& p) { return content_path::join(p.segments); },
                    },
                    value);
}

std::size_t Grid::head_rows() const { return std::max(identity.size(), version.size()); }

Grid TitleBlock::grid(const std::vector<std::string>& segments) const {
  Grid g;
  g.identity.push_back({{Value::Text{name}}, "Diagram:", false});
  g.identity.push_back({{Value::Text{author}}, "Author:", true});
  g.version.push_back({{Value::Text{std::to_string(rev)}}, "Rev:", true});
  if (date) g.version.push_back({{Value::Text{*date}}, "Date:", true});
  Value::Path path{segments};
  if (path.segments.empty()) path.segments.emplace_back("Root");
  g.origin.push_back({{std::move(path)}, "Path:", true});
  if (provenance) g.origin.push_back({{Value::Text{provenance->line()}}, "From:", true});
  return g;
}

}  // namespace tavrendol::editor::title_block
