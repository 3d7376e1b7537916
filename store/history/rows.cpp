#include "store/history/rows.hpp"

#include "base/overloaded.hpp"

namespace tavrendol::store::history {

namespace {

bool stands_for_a_revision(const manifest::RowKind& kind) {
  return !std::holds_alternative<manifest::row_kind::Tag>(kind) &&
         !std::holds_alternative<manifest::row_kind::Untag>(kind);
}

std::vector<std::string> tags_of(const tags::Tags& tags, std::uint64_t rev) {
  std::span<const std::string> list = tags.of(rev);
  return {list.begin(), list.end()};
}

}  // namespace

std::vector<Row> rows(const Source& source, const tags::Tags& tags) {
  std::vector<Row> out;
  std::visit(base::Overloaded{
                 [&](const source::Kept& kept) {
                   out.reserve(kept.rows.size());
                   for (const manifest::Row& row : kept.rows) {
                     if (!stands_for_a_revision(row.kind)) continue;
                     out.push_back(Row{
                         .written = Written{row.kind, row.author.name, row.scope_names, row.wall_time},
                         .label = row.label,
                         .tags = tags_of(tags, row.rev),
                         .rev = row.rev,
                         .size = row.touched.size(),
                     });
                   }
                 },
                 [&](const source::Shelf& shelf) {
                   out.reserve(shelf.commits.size());
                   for (std::size_t i = 0; i < shelf.commits.size(); ++i) {
                     const std::uint64_t rev = i + 1;
                     out.push_back(Row{
                         .written = std::nullopt,
                         .label = shelf.commits[i].label,
                         .tags = tags_of(tags, rev),
                         .rev = rev,
                         .size = shelf.commits[i].ops.size(),
                     });
                   }
                 },
             },
             source);
  return out;
}

}  // namespace tavrendol::store::history
