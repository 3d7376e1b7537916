#pragma once
// The history panel's rows, made afresh whenever they are asked for, from the
// rows a container-backed store keeps or from a shelf's commits.

#include <span>
#include <variant>
#include <vector>

#include "doc/commit.hpp"
#include "store/history/row.hpp"
#include "store/manifest/row.hpp"
#include "store/tags/tags.hpp"

namespace tavrendol::store::history {

namespace source {
// A store's kept manifest rows: the row at index i stands for rev i + 1.
struct Kept {
  std::span<const manifest::Row> rows;
};
// A shelf's commits: the commit at index i produced rev i + 1.
struct Shelf {
  std::span<const doc::Commit> commits;
};
}  // namespace source

using Source = std::variant<source::Kept, source::Shelf>;

// One display row per revision of the source, in order, each with a copy of
// its revision's tags. Tag and untag rows stand for no revision and give no
// display row.
std::vector<Row> rows(const Source& source, const tags::Tags& tags);

}  // namespace tavrendol::store::history
