/*
 * Turns an entity reference into text by visiting its case: the document as one word, an asset by
 * its digest, and a record as its kind's word then its identifier.
 */
#include "doc/entity_ref.hpp"

namespace tavrendol::doc {

namespace {
template <class K>
std::string text_of(Id<K> id) {
  return std::string(K::word) + " " + to_string(id);
}


struct TextVisitor {
  std::string operator()(DocumentRef) const { return "document"; }
  std::string operator()(const AssetHash& h) const { return "asset " + to_string(h); }
  template <class K>
  std::string operator()(Id<K> id) const { return text_of(id); }
};
}  // namespace

std::string to_string(const EntityRef& ref) { return std::visit(TextVisitor{}, ref); }

}  // namespace tavrendol::doc
