#pragma once
// Where a revision's file lives: "revs/000001.json.gz".

#include <cstdint>

#include "store/storage/entry.hpp"

namespace tavrendol::store::revs {

// The revision in decimal, zero-padded to at least six digits, with the
// suffix ".json.gz", under "revs".
storage::Entry entry(std::uint64_t rev);

}  // namespace tavrendol::store::revs
