/*
 * Finds the first operation whose carried values lie outside the document's extent, with the same
 * range tests that reading applies. Each creation's record, or each update's value, is walked
 * field by field through its JSON codec. The first refusal becomes a fold error that names the
 * record the operation targets.
 */
#include "doc/extent.hpp"

#include <variant>

#include "base/overloaded.hpp"
#include "doc/json/block_model.hpp"
#include "doc/value_walk.hpp"

namespace tavrendol::doc {

namespace {

// The extent's ranges alone, walked as reading meets them (value_walk.hpp).
template <class M>
std::optional<OutOfExtent> first_out(const M& value) {
  std::optional<Refused> found = value_walk::first_refused<value_walk::Tests::Extent, json::Codec<M>>(value);
  if (!found) return std::nullopt;
  return std::get<OutOfExtent>(*found);
}

// Wraps the first value out of extent with the identifier of the record that the operation names.
template <class K, class E, class U>
std::optional<fold_error::RecordOutOfExtent> op_out(const RecordOp<K, E, U>& op) {
  // A deletion carries no value, so it never falls outside the extent.
  const std::optional<OutOfExtent> found =
      std::visit(base::Overloaded{
                     [](const Create<E>& create) { return first_out(create.record); },
                     [](const Update<U>& update) { return first_out(update.update); },
                     [](const Delete&) -> std::optional<OutOfExtent> { return std::nullopt; },
                 },
                 op.crud);
  if (!found) return std::nullopt;
  return fold_error::RecordOutOfExtent{EntityRef{op.id}, *found};
}

}  // namespace

std::optional<fold_error::RecordOutOfExtent> first_out_of_extent(std::span<const OpCodes> ops) {
  for (const OpCodes& op : ops) {
    std::optional<fold_error::RecordOutOfExtent> found =
        std::visit(base::Overloaded{
                       [](const DocumentUpdate&) -> std::optional<fold_error::RecordOutOfExtent> { return std::nullopt; },
                       [](const AssetOp&) -> std::optional<fold_error::RecordOutOfExtent> { return std::nullopt; },
                       [](const auto& record_op) { return op_out(record_op); },
                   },
                   op);
    // The first operation out of extent ends the scan, so later operations are not looked at.
    if (found) return found;
  }
  return std::nullopt;
}

}  // namespace tavrendol::doc
