/*
 * Turns block ids into display names and joins them into one slash-separated text. segments calls
 * name_of once per id of the path, in its order, so a path of three named blocks A, B, C gives
 * three names that join makes into "A/B/C".
 */
#include "editor/model/content_path.hpp"

#include "base/utf8.hpp"

namespace tavrendol::editor::model {

std::string name_of(const DocIndex::View& view, doc::BlockId block) {
  if (const auto* b = view.document.block(block)) {
    std::string_view name = base::trim(b->title.name);
    if (!name.empty()) return std::string(name);
  }
  return doc::to_string(block);
}

std::vector<std::string> segments(const DocIndex::View& view, const BlockPath& path) {
  std::vector<std::string> out;
  out.reserve(path.ids.size());
  for (doc::BlockId id : path.ids) out.push_back(name_of(view, id));
  return out;
}

std::string join(std::span<const std::string> texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // The separator goes only between texts, so a single text comes back unchanged.
    if (i > 0) out += '/';
    out += texts[i];
  }
  return out;
}

}  // namespace tavrendol::editor::model
