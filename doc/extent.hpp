#pragma once
// The document's extent: the one range rule for the values that records
// hold. Reading a document refuses grid coordinates, sizes and pin slots
// beyond ±2^20 grid units and fixed-point values beyond ±2^48 raw units;
// folding refuses a commit that leaves a record holding such a value, so
// that every document folded from one that reads writes a text that reads
// again (the writer itself checks nothing).
//
// Reading and folding share the rule, not a copy of it: the values tested
// are the fields of the records' JSON codecs whose codec converts a raw form
// with a range test (doc/json/geometry.hpp), each put through that same
// conversion. Fields are walked in their declared order, which is the order
// in which reading meets them in written text (x before y, a rectangle's
// corner before its size), so the value named is the one reading would name.
// As in reading, a rectangle is not tested as a whole: a corner at the
// extent's edge with a size up to the extent passes, although its far edge
// lies beyond.

#include <optional>
#include <span>

#include "doc/fold_error.hpp"
#include "doc/geometry.hpp"
#include "doc/ops.hpp"

namespace tavrendol::doc {

// The first operation, in order, whose record (a creation) or whose carried
// value (an update: the field it sets, judged alone) reading refuses, with
// the record it names. Deletions, document and asset operations carry no
// such value. For edits that check what they are about to author: the fold
// itself judges the records as the commit leaves them.
std::optional<fold_error::RecordOutOfExtent> first_out_of_extent(std::span<const OpCodes> ops);

}  // namespace tavrendol::doc
