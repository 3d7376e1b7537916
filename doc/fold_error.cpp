/*
 * Turns a FoldError into text in two forms: message() gives a sentence for a person, and
 * debug_string() gives the case name with its values in parentheses. Both use std::visit over a
 * base::Overloaded set with one lambda per case of FoldError::Case. A case with no matching lambda
 * therefore stops the visit from compiling, so each new case needs a lambda in both functions. The
 * nested OutOfExtent and Unreadable reasons are rendered by their own message() or debug_string(),
 * and that text ends the outer one.
 */
#include "doc/fold_error.hpp"

#include <fmt/format.h>

#include "base/overloaded.hpp"

namespace tavrendol::doc {

namespace {

using namespace fold_error;

// Digest text for message(): to_string, whereas debug_string() below uses the digest's debug form.
std::string hex(const AssetHash& h) { return to_string(h); }

// A record's identifier in its text form, as the other cases show theirs.
std::string record_text(const EntityRef& ref) {
  // The DocumentRef and AssetHash lambdas win over the generic one for their types because a
  // non-template is preferred on an exact-match tie. Every other alternative falls to the generic
  // lambda and its to_string.
  return std::visit(base::Overloaded{
                        [](DocumentRef) { return std::string("document"); },
                        [](const AssetHash& h) { return debug_string(h); },
                        [](const auto& id) { return to_string(id); },
                    },
                    ref);
}

}  // namespace

// Cases that hold only an id give a lowercase "invalid … id" phrase. Cases that hold a reference
// name the record, the role and the id it points at, then the kind it failed to be.
std::string FoldError::message() const {
  return std::visit(
      base::Overloaded{
          [](const InvalidBlockId& e) { return "invalid block id " + to_string(e.block); },
          [](const InvalidPinId& e) { return "invalid pin id " + to_string(e.pin); },
          [](const InvalidRouteId& e) { return "invalid route id " + to_string(e.route); },
          [](const InvalidRouteLabelId& e) { return "invalid route label id " + to_string(e.label); },
          [](const InvalidTextId& e) { return "invalid text id " + to_string(e.text); },
          [](const InvalidAreaId& e) { return "invalid area id " + to_string(e.area); },
          [](const InvalidImageId& e) { return "invalid image id " + to_string(e.image); },
          [](const InvalidBlockParent& e) {
            return fmt::format("Block {} parent {} is not a block in the document", to_string(e.block),
                               to_string(e.parent));
          },
          [](const InvalidPinOwner& e) {
            return fmt::format("Pin {} owner {} is not a block in the document", to_string(e.pin), to_string(e.owner));
          },
          [](const InvalidRouteOwner& e) {
            return fmt::format("Route {} owner {} is not a block in the document", to_string(e.route),
                               to_string(e.owner));
          },
          [](const InvalidRouteFrom& e) {
            return fmt::format("Route {} from pin {} is not a pin in the document", to_string(e.route),
                               to_string(e.pin));
          },
          [](const InvalidRouteTo& e) {
            return fmt::format("Route {} to pin {} is not a pin in the document", to_string(e.route),
                               to_string(e.pin));
          },
          [](const InvalidRouteLabelOwner& e) {
            return fmt::format("RouteLabel {} owner {} is not a route in the document", to_string(e.label),
                               to_string(e.owner));
          },
          [](const InvalidTextOwner& e) {
            return fmt::format("Text {} owner {} is not a block in the document", to_string(e.text),
                               to_string(e.owner));
          },
          [](const InvalidAreaOwner& e) {
            return fmt::format("Area {} owner {} is not a block in the document", to_string(e.area),
                               to_string(e.owner));
          },
          [](const InvalidTop& e) { return fmt::format("top {} is not a block in the document", to_string(e.top)); },
          [](const InvalidImageOwner& e) {
            return fmt::format("Image {} owner {} is not a block in the document", to_string(e.image),
                               to_string(e.owner));
          },
          [](const BlockCycle& e) { return fmt::format("Block {} is in a cycle of parent links", to_string(e.block)); },
          [](const AssetHashMismatch& e) {
            return fmt::format("the payload filed under asset {} does not hash to it", hex(e.asset));
          },
          [](const AssetTooLarge& e) {
            // ASSET_LIMIT is printed as the limit. For example, a 5000000-byte payload gives
            // "asset <hex> is 5000000 bytes, over the 4194304-byte limit".
            return fmt::format("asset {} is {} bytes, over the {}-byte limit", hex(e.asset), e.len, ASSET_LIMIT);
          },
          [](const RecordOutOfExtent& e) {
            // The inner reason is appended after the colon, e.g. "block b2 lies outside the
            // document: coordinate 2000000 is outside the document extent (±1048576)".
            return fmt::format("{} lies outside the document: {}", to_string(e.record), e.why.message());
          },
          [](const UnreadableValue& e) {
            // The document case is spelled out as "the document". Any other holder, a record or an
            // asset, goes through to_string.
            const std::string holder =
                std::holds_alternative<DocumentRef>(e.holder) ? std::string("the document") : to_string(e.holder);
            return fmt::format("{} would not read back: {}", holder, e.why.message());
          },
      },
      value);
}

// one and two build "Name(a)" and "Name(a, b)". The case lambdas capture them by reference to use
// them. Unlike message(), digests use their debug form, records go through record_text, and nested
// reasons use debug_string, e.g. UnreadableValue(t5, Zero(width)).
std::string debug_string(const FoldError& error) {
  auto one = [](const char* name, const std::string& a) { return fmt::format("{}({})", name, a); };
  auto two = [](const char* name, const std::string& a, const std::string& b) {
    return fmt::format("{}({}, {})", name, a, b);
  };
  return std::visit(
      base::Overloaded{
          [&](const InvalidBlockId& e) { return one("InvalidBlockId", to_string(e.block)); },
          [&](const InvalidPinId& e) { return one("InvalidPinId", to_string(e.pin)); },
          [&](const InvalidRouteId& e) { return one("InvalidRouteId", to_string(e.route)); },
          [&](const InvalidRouteLabelId& e) { return one("InvalidRouteLabelId", to_string(e.label)); },
          [&](const InvalidTextId& e) { return one("InvalidTextId", to_string(e.text)); },
          [&](const InvalidAreaId& e) { return one("InvalidAreaId", to_string(e.area)); },
          [&](const InvalidImageId& e) { return one("InvalidImageId", to_string(e.image)); },
          [&](const InvalidBlockParent& e) { return two("InvalidBlockParent", to_string(e.block), to_string(e.parent)); },
          [&](const InvalidPinOwner& e) { return two("InvalidPinOwner", to_string(e.pin), to_string(e.owner)); },
          [&](const InvalidRouteOwner& e) { return two("InvalidRouteOwner", to_string(e.route), to_string(e.owner)); },
          [&](const InvalidRouteFrom& e) { return two("InvalidRouteFrom", to_string(e.route), to_string(e.pin)); },
          [&](const InvalidRouteTo& e) { return two("InvalidRouteTo", to_string(e.route), to_string(e.pin)); },
          [&](const InvalidRouteLabelOwner& e) {
            return two("InvalidRouteLabelOwner", to_string(e.label), to_string(e.owner));
          },
          [&](const InvalidTextOwner& e) { return two("InvalidTextOwner", to_string(e.text), to_string(e.owner)); },
          [&](const InvalidAreaOwner& e) { return two("InvalidAreaOwner", to_string(e.area), to_string(e.owner)); },
          [&](const InvalidTop& e) { return one("InvalidTop", to_string(e.top)); },
          [&](const InvalidImageOwner& e) { return two("InvalidImageOwner", to_string(e.image), to_string(e.owner)); },
          [&](const BlockCycle& e) { return one("BlockCycle", to_string(e.block)); },
          [&](const AssetHashMismatch& e) { return one("AssetHashMismatch", debug_string(e.asset)); },
          [&](const AssetTooLarge& e) {
            // The length is printed as a bare decimal, e.g. AssetTooLarge(<digest>, 5000000).
            return two("AssetTooLarge", debug_string(e.asset), std::to_string(e.len));
          },
          [&](const RecordOutOfExtent& e) {
            return two("RecordOutOfExtent", record_text(e.record), debug_string(e.why));
          },
          [&](const UnreadableValue& e) {
            // Via record_text a document holder prints as "document" here, where message() says
            // "the document".
            return two("UnreadableValue", record_text(e.holder), debug_string(e.why));
          },
      },
      error.value);
}

}  // namespace tavrendol::doc
