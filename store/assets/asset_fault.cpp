/*
 * Turns an asset fault into readable text by visiting the variant with one formatter per
 * alternative, each naming where the artwork was looked for.
 */
#include "store/assets/asset_fault.hpp"

#include <fmt/format.h>

namespace tavrendol::store::assets {

namespace {
struct Text {
  std::string operator()(const asset_fault::Missing& f) const {
    // The storage error's own message follows the source's naming, in parentheses.
    return fmt::format("the document places artwork the container no longer holds: {} ({})", f.names,
                       f.error.message());
  }
  std::string operator()(const asset_fault::Replaced& f) const {
    return fmt::format(
        "the document places artwork addressed as {}, but {} holds bytes that hash to {} — the payload has been "
        "replaced",
        doc::to_string(f.hash), f.names, doc::to_string(f.digest));
  }
};
}  // namespace

std::string message(const AssetFault& fault) { return std::visit(Text{}, fault); }

}  // namespace tavrendol::store::assets
