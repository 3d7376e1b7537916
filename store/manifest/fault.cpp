/*
 * Words each manifest fault in fixed English through the Text visitor, one overload per fault
 * kind, and joins a position with a fault's words to form a break report's message.
 */
#include "store/manifest/fault.hpp"

#include <fmt/format.h>

namespace tavrendol::store::manifest {

namespace {
struct Text {
  std::string operator()(const fault::Unparsable& f) const { return fmt::format("the row does not parse: {}", f.error); }
  std::string operator()(const fault::Rewritten& f) const {
    return fmt::format("the row links to {}, but the row before it hashes to {} — the manifest has been rewritten here",
                       f.links_to, f.before);
  }
  std::string operator()(const fault::Misnumbered& f) const {
    return fmt::format("the row claims rev {}, but the manifest reaches {}", f.claims, f.reaches);
  }
  std::string operator()(const fault::Unstepped& f) const {
    return fmt::format("the row steps rev {}, which no row before it holds", f.rev);
  }
  std::string operator()(const fault::Unbacked& f) const {
    return fmt::format("the row names rev {}, whose file this container cannot show: {}", f.rev, f.why);
  }
};
}  // namespace

// std::visit needs an overload for every alternative, so a new Fault kind without a Text overload
// does not compile.
std::string message(const Fault& fault) { return std::visit(Text{}, fault); }

std::string Located::message() const { return fmt::format("line {}, column {}", line, column); }

// The name is qualified because, inside this member, a bare message would find
// BreakReport::message first.
std::string BreakReport::message() const { return fmt::format("{}: {}", at.message(), manifest::message(fault)); }

}  // namespace tavrendol::store::manifest
