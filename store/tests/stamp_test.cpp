/*
 * Checks the text an export stamp carries and how a stamp is rebuilt. A Provenance holds a diagram
 * name, an author, tags and a rev: line() gives the rev and the diagram, and detail() gives the
 * author followed by the quoted tags. Stamp::from keeps a stamp's rev and digest, and builds a new
 * provenance from the given name, author and tags.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/stamp/provenance.hpp"
#include "store/stamp/stamp.hpp"

namespace tavrendol::store::stamp {
namespace stamp_cases {

TEST(Provenance, LineNamesTheRevAndTheDiagram) {
  EXPECT_EQ((Provenance{"scale.tvd", "ann", {}, 12}.line()), "Rev 12 of scale.tvd");
  // 18446744073709551615 is the largest 64-bit unsigned value and is printed in full. An empty
  // diagram name leaves the line ending in "of ".
  EXPECT_EQ((Provenance{"", "ann", {}, 18446744073709551615u}.line()), "Rev 18446744073709551615 of ");
}

struct DetailCase {
  std::vector<std::string> tags;
  std::string expected;
};

TEST(Provenance, DetailQuotesTheTagsAfterAnEmDash) {
  const std::vector<DetailCase> cases = {
      {{}, "Exported by ann"},
      {{"final"}, "Exported by ann — “final”"},
      {{"final", "release"}, "Exported by ann — “final”, “release”"},
      {{"a", "b", "c"}, "Exported by ann — “a”, “b”, “c”"},
  };
  // Tags are joined by a comma and a space, and each is set in curly quotes. With no tags both the
  // dash and the tag list are left out, and only the author remains.
  for (const DetailCase& c : cases) EXPECT_EQ((Provenance{"scale.tvd", "ann", c.tags, 3}.detail()), c.expected);
}

TEST(Stamp, FromKeepsRevAndDigestAndReplacesTheProvenance) {
  const record::Digest digest = record::Digest::of("revision bytes");
  const Stamp bare{std::nullopt, 7, digest};
  // The new provenance takes rev 7 from the stamp, the only rev available to it.
  const Stamp made = Stamp::from(bare, "scale.tvd", "ann", {"final"});
  EXPECT_EQ(made, (Stamp{Provenance{"scale.tvd", "ann", {"final"}, 7}, 7, digest}));

  // An earlier provenance is dropped, and the rev comes from the stamp.
  const Stamp again = Stamp::from(Stamp{Provenance{"old", "bob", {"x"}, 99}, 7, digest}, "new", "ann", {});
  EXPECT_EQ(again.provenance, (Provenance{"new", "ann", {}, 7}));
  EXPECT_EQ(again.rev, 7u);
  EXPECT_EQ(again.digest, digest);
}

}  // namespace
}  // namespace tavrendol::store::stamp
