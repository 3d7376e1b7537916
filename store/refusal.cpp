/*
 * Turns a store Refusal into text in two ways: message() gives a sentence for people, and
 * debug_string() gives a form that names the case and its fields, with input/output errors shown
 * through debug_of. Both visit the variant with one handler per case, so a case added to
 * Refusal::Case needs a handler in each before the visit compiles.
 */
#include "store/refusal.hpp"

#include <fmt/format.h>

#include "base/debug.hpp"
#include "base/overloaded.hpp"

namespace tavrendol::store {

namespace {

using storage::IoError;

// An input/output error as its debug form shows it: the kind alone, or the
// kind with the message it carries.
std::string debug_of(const IoError& error) {
  if (!error.detail) return fmt::format("Kind({})", storage::kind_name(error.kind));
  // The doubled braces are fmt escapes and print as single braces.
  return fmt::format("Custom {{ kind: {}, error: {} }}", storage::kind_name(error.kind),
                     base::debug_string(*error.detail));
}

}  // namespace

std::string Refusal::message() const {
  // Cases that wrap another error pass on that error's own message: as it is for Fold and Step,
  // and behind a prefix for the three input/output cases.
  return std::visit(
      base::Overloaded{
          [](const refusal::ReadOnly&) { return std::string("this diagram is open read-only"); },
          [](const refusal::Detached&) { return std::string("this session has no diagram on disk to write"); },
          [](const refusal::Fold& r) { return r.error.message(); },
          [](const refusal::Step& r) { return r.refusal.message(); },
          [](const refusal::NoSuchRev& r) { return fmt::format("this history holds no rev {}", r.rev.value); },
          [](const refusal::Unreachable& r) {
            // The reason appears here as it is, while the debug form passes it through
            // base::debug_string.
            return fmt::format("the document at rev {} could not be read back: {}", r.at.value, r.why);
          },
          [](const refusal::Append& r) { return fmt::format("the row could not be appended: {}", r.error.message()); },
          [](const refusal::Rename& r) {
            return fmt::format("the diagram could not be renamed: {}", r.error.message());
          },
          [](const refusal::Projection& r) {
            return fmt::format("the diagram file could not be written: {}", r.error.message());
          },
      },
      value);
}

// Each case is named as it is in Refusal::Case, and its payload is shown in the debug form of its
// own type.
std::string debug_string(const Refusal& refusal) {
  return std::visit(
      base::Overloaded{
          [](const refusal::ReadOnly&) { return std::string("ReadOnly"); },
          [](const refusal::Detached&) { return std::string("Detached"); },
          [](const refusal::Fold& r) { return "Fold(" + doc::debug_string(r.error) + ")"; },
          [](const refusal::Step& r) { return "Step(" + doc::debug_string(r.refusal) + ")"; },
          [](const refusal::NoSuchRev& r) { return "NoSuchRev(" + doc::debug_string(r.rev) + ")"; },
          [](const refusal::Unreachable& r) {
            return fmt::format("Unreachable {{ at: {}, why: {} }}", doc::debug_string(r.at),
                               base::debug_string(r.why));
          },
          [](const refusal::Append& r) { return "Append(" + debug_of(r.error) + ")"; },
          [](const refusal::Rename& r) { return "Rename(" + debug_of(r.error) + ")"; },
          [](const refusal::Projection& r) { return "Projection(" + debug_of(r.error) + ")"; },
      },
      refusal.value);
}

}  // namespace tavrendol::store
