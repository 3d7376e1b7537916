/*
 * Names a revision's file under revs: rev 42 becomes 000042.json.gz, and rev 1234567 keeps all
 * seven digits.
 */
#include "store/revs/entry.hpp"

#include <fmt/format.h>

namespace tavrendol::store::revs {

storage::Entry entry(std::uint64_t rev) {
  return storage::Entry::under(storage::Entry(storage::entries::REVS), fmt::format("{:06}.json.gz", rev));
}

}  // namespace tavrendol::store::revs
