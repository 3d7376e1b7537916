#pragma once
// A fold's outcome held against reading its text, for the tests of what
// reading refuses (extent_test.cpp, readable_test.cpp): what folds must read
// back equal, and what the fold refuses must be what reading refuses when a
// bug puts it in place anyway.

#include <gtest/gtest.h>

#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/overloaded.hpp"
#include "doc/document.hpp"
#include "doc/json/document.hpp"
#include "records_fixture.hpp"

namespace tavrendol::doc::testing {

// The document's text, read back.
inline std::expected<Document, json::Error> read_back(const Document& d) {
  auto text = json::document_text(d);
  EXPECT_TRUE(text.has_value());
  return json::read_document(text ? *text : std::string());
}

// The operation's outcome put in place without folding, as only a bug could.
inline Content unchecked(const Document& d, const OpCodes& op) {
  Content c = d.content();
  std::visit(base::Overloaded{
                 [&](const DocumentUpdate& u) {
                   if (const auto* name = std::get_if<document_update::SetName>(&u)) c.title_block.name = name->name;
                 },
                 [&](const AssetOp& a) { c.assets.insert_or_assign(a.hash, a.asset); },
                 [&](const auto& record_op) {
                   using Op = std::remove_cvref_t<decltype(record_op)>;
                   using R = typename Op::Record;
                   auto& map = c.template records<typename Op::Kind>();
                   if (const auto* create = std::get_if<Create<R>>(&record_op.crud)) {
                     map.insert_or_assign(record_op.id, shared(create->record));
                   } else if (const auto* update = std::get_if<Update<typename Op::RecordUpdate>>(&record_op.crud)) {
                     R record = **map.get(record_op.id);
                     doc::apply(record, update->update);
                     map.insert_or_assign(record_op.id, shared(std::move(record)));
                   }
                 },
             },
             op);
  return c;
}

// The commit of `ops` onto `source` is refused with `error`; without one, it
// folds and the text of what it folds (its pictures aside, which the store
// keeps outside the text) reads back equal.
inline void expect_refused_or_read_back(const Document& source, const std::vector<OpCodes>& ops,
                                        const std::optional<FoldError>& error) {
  auto got = source.try_apply(commit_of(ops));
  if (error) {
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), *error) << got.error().message();
    return;
  }
  ASSERT_TRUE(got.has_value()) << got.error().message();
  const Document folded = got->without_assets();
  auto read = read_back(folded);
  ASSERT_TRUE(read.has_value()) << read.error().text();
  EXPECT_EQ(read->content(), folded.content());
}

}  // namespace tavrendol::doc::testing
