#pragma once
// What reading refuses in a document held in memory, judged before its text
// is written: folding refuses a commit that would leave such a value, so
// that every revision written from a folded document reads back to it.
//
// Reading refuses two sorts of value that the writer writes without
// complaint: values beyond the document's extent (OutOfExtent, extent.hpp)
// and values that are unreadable for what they are (Unreadable,
// unreadable.hpp): a string that is not UTF-8, a text box's width of 0, an
// enumeration's number past its last case. A record is judged by one walk
// over its codec's fields (value_walk.hpp), which meets its values in the
// order reading does and so names the value reading would name first.
//
// The document's own fields are its name (a string) and its top (any
// identifier reads). An asset is written to the store as a file named after
// its kind, so a kind past the last one would come back as another kind.

#include <optional>
#include <string_view>
#include <variant>

#include "doc/asset.hpp"
#include "doc/block_model.hpp"
#include "doc/geometry.hpp"
#include "doc/unreadable.hpp"

namespace tavrendol::doc {

// Why a value does not read: beyond the extent, or unreadable in itself;
// what a walk over a record's values finds first (value_walk.hpp).
using Refused = std::variant<OutOfExtent, Unreadable>;

// The first value of the record that reading refuses; none when the record
// reads back as it is.
std::optional<Refused> first_refused(const Block& record);
std::optional<Refused> first_refused(const Pin& record);
std::optional<Refused> first_refused(const Route& record);
std::optional<Refused> first_refused(const RouteLabel& record);
std::optional<Refused> first_refused(const Text& record);
std::optional<Refused> first_refused(const Area& record);
std::optional<Refused> first_refused(const Image& record);

// The document's name when it is not UTF-8 (its field is "name").
std::optional<Unreadable> unreadable_name(std::string_view name);

// The asset when its kind is none of the kinds (its field is "kind"). The
// payload is not judged: it is filed as its own bytes, which read back as
// they are, UTF-8 or not.
std::optional<Unreadable> unreadable_asset(const Asset& asset);

}  // namespace tavrendol::doc
