/*
 * Checks how Tags keeps each revision's tags: texts go in through add, remove or apply, and of and
 * all read them back as one revision's list or as every revision that has tags. The cases expect
 * added and removed texts to be trimmed of white space, sorted by bytes and held once. Each test
 * builds a fresh Tags, so no state passes between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/tags/tags.hpp"

namespace tavrendol::store::tags {
namespace tags_cases {

using List = std::vector<std::string>;

// Copies the span that of returns into a vector, so EXPECT_EQ can compare and print it; a revision
// without tags gives an empty list.
List list_of(const Tags& tags, std::uint64_t rev) {
  auto span = tags.of(rev);
  return {span.begin(), span.end()};
}

struct Step {
  std::string text;
  bool remove = false;
};

struct Case {
  std::string name;
  std::vector<Step> steps;  // all on rev 3
  List expected;
};

// Every case starts from an empty Tags and replays its steps on revision 3 in order. For example,
// "added again after removal" adds, removes and adds "a" again, and expects one "a".
TEST(Tags, KeepsEachRevisionsTagsTrimmedSortedAndOnce) {
  const std::vector<Case> cases = {
      {"trimmed, then the same text again", {{"  final "}, {"final"}}, {"final"}},
      {"upper case sorts first by bytes", {{"beta"}, {"Beta"}, {"alpha"}}, {"Beta", "alpha", "beta"}},
      {"a proper prefix comes first", {{"release-1"}, {"release"}}, {"release", "release-1"}},
      {"bytes above 0x7f sort after ASCII", {{"élan"}, {"zeta"}}, {"zeta", "élan"}},
      {"Unicode white space is trimmed", {{"\u3000done\u00a0\t\n"}}, {"done"}},
      {"inner white space stays", {{" two  words "}}, {"two  words"}},
      {"removing trims as adding does", {{"final"}, {"keep"}, {" final\t", true}}, {"keep"}},
      {"removing a tag that is not there", {{"keep"}, {"other", true}}, {"keep"}},
      {"removing is exact about case", {{"Final"}, {"final", true}}, {"Final"}},
      {"added again after removal", {{"a"}, {"a", true}, {"a"}}, {"a"}},
  };
  for (const Case& c : cases) {
    Tags tags;
    // With remove set, apply is expected to act as remove, trimming the text in the same way.
    for (const Step& s : c.steps) tags.apply(3, s.text, s.remove);
    EXPECT_EQ(list_of(tags, 3), c.expected) << c.name;
  }
}

// Blank texts, white space alone and bytes that are no text must be refused without leaving even
// an empty list behind in all().
TEST(Tags, TextsThatAreNoTagLeaveNoEntry) {
  Tags tags;
  for (std::string text : {std::string("   "), std::string(""), std::string("\u2003\n"), std::string("\xff\xfe")})
    tags.add(3, text);
  EXPECT_TRUE(tags.of(3).empty());
  EXPECT_TRUE(tags.all().empty());

  // Removing from a revision without tags creates nothing either.
  tags.remove(4, "final");
  tags.remove(4, "   ");
  EXPECT_TRUE(tags.all().empty());
}

TEST(Tags, RemovingTheLastTagRemovesTheRevisionsEntry) {
  Tags tags;
  tags.add(3, "final");
  tags.add(5, "other");
  // Removing the only tag of revision 3 must drop its entry from all(), while revision 5 keeps its
  // own list.
  tags.remove(3, "final");
  EXPECT_TRUE(tags.of(3).empty());
  EXPECT_FALSE(tags.all().contains(3));
  EXPECT_EQ(list_of(tags, 5), List{"other"});
}

TEST(Tags, RevisionsKeepTheirOwnLists) {
  Tags tags;
  tags.add(1, "first");
  tags.add(2, "second");
  tags.add(1, "again");
  EXPECT_EQ(list_of(tags, 1), (List{"again", "first"}));
  EXPECT_EQ(list_of(tags, 2), List{"second"});
  EXPECT_TRUE(tags.of(0).empty());
}

}  // namespace
}  // namespace tavrendol::store::tags
