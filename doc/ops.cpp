/*
 * Finds which entity an operation touches and narrates it as one line. `entity` picks the
 * reference by case: the document itself for a document update, the digest for an asset, else the
 * record's identifier. `narrate` joins that reference's text to a verb, chosen for records by
 * which alternative their create/update/delete variant holds.
 */
#include "doc/ops.hpp"

#include "base/overloaded.hpp"

namespace tavrendol::doc {

EntityRef entity(const OpCodes& op) {
  return std::visit(base::Overloaded{
                        [](const DocumentUpdate&) -> EntityRef { return DocumentRef{}; },
                        [](const AssetOp& a) -> EntityRef { return a.hash; },
                        [](const auto& r) -> EntityRef { return r.id; },
                    },
                    op);
}

namespace {

template <class E, class U>
const char* verb(const Crud<E, U>& crud) {
  // Crud's alternatives run Create, Update, Delete, so index 0 is create, 1 update, and every
  // other index is Delete.
  switch (crud.index()) {
    case 0: return "create";
    case 1: return "update";
    default: return "delete";
  }
}

}  // namespace

std::string narrate(const OpCodes& op) {
  // An asset operation only ever adds a payload, so it narrates as a creation.
  const char* v = std::visit(base::Overloaded{
                                 [](const DocumentUpdate&) { return "update"; },
                                 [](const AssetOp&) { return "create"; },
                                 [](const auto& r) { return verb(r.crud); },
                             },
                             op);
  std::string line = to_string(entity(op));
  line += ' ';
  line += v;
  return line;
}

}  // namespace tavrendol::doc
