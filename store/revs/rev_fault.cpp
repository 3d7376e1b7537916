/*
 * Turns each kind of revision fault into a one-line message by visiting the variant with one
 * overload per alternative.
 */
#include "store/revs/rev_fault.hpp"

#include <fmt/format.h>

namespace tavrendol::store::revs {

namespace {
struct Text {
  std::string operator()(const rev_fault::NeverWritten& f) const {
    return fmt::format("rev {} was never written to {}", f.rev, f.names);
  }
  std::string operator()(const rev_fault::Unreadable& f) const {
    return fmt::format("rev {}'s copy could not be read: {}", f.rev, f.error.message());
  }
  std::string operator()(const rev_fault::NotADocument& f) const {
    return fmt::format("rev {}'s copy is not a document this build reads: {}", f.rev, f.error.text());
  }
  std::string operator()(const rev_fault::HashMismatch& f) const {
    return fmt::format("rev {}'s copy holds bytes that hash to {}, not {}", f.rev, f.actual, f.expected);
  }
  // Artwork faults carry no revision number, so their message is the asset layer's own.
  std::string operator()(const rev_fault::ArtworkFault& f) const { return assets::message(f.fault); }
  std::string operator()(const rev_fault::WriteFailed& f) const {
    return fmt::format("rev {} could not be written: {}", f.rev, f.error.message());
  }
};
}  // namespace

// Adding an alternative to RevFault without an overload here fails to compile, since std::visit
// needs every case handled.
std::string message(const RevFault& fault) { return std::visit(Text{}, fault); }

}  // namespace tavrendol::store::revs
