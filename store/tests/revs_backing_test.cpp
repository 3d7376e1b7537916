/*
 * Checks the revision backings and their wording: entry maps a revision number to its path under
 * revs/, revs::Memory keeps copies in memory per session revision, and container::Revs files
 * copies as entries of a container. Both backings expose get, put and names; get yields an
 * optional copy and put reports failure through its result. The last case pins the text that
 * message produces for each RevFault alternative.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/container/container.hpp"
#include "store/container/revs.hpp"
#include "store/revs/entry.hpp"
#include "store/revs/memory.hpp"
#include "store/revs/rev_fault.hpp"
#include "store/memory/memory.hpp"
#include "store/storage/ready_now.hpp"
#include "store/tests/support.hpp"

namespace tavrendol::store::revs {
namespace revs_backing_cases {

using storage::Bytes;
using storage::Entry;
using storage::ErrorKind;
using storage::IoError;
using testing::bytes_of;
using testing::text_of;

TEST(RevsEntry, PadsTheRevisionToSixDigits) {
  // Six digits is a minimum width: 42 becomes 000042, while 1000000 keeps all seven digits and the
  // largest uint64 prints in full rather than being cut.
  const std::vector<std::pair<std::uint64_t, std::string>> cases = {
      {0, "revs/000000.json.gz"},
      {1, "revs/000001.json.gz"},
      {42, "revs/000042.json.gz"},
      {999999, "revs/999999.json.gz"},
      {1000000, "revs/1000000.json.gz"},
      {1234567, "revs/1234567.json.gz"},
      {18446744073709551615u, "revs/18446744073709551615.json.gz"},
  };
  for (const auto& [rev, text] : cases) EXPECT_EQ(entry(rev).text(), text);
}

TEST(RevsMemory, KeepsCopiesBySessionRevision) {
  Memory m;
  // An absent revision reads as a successful get holding nullopt, not as an error.
  EXPECT_EQ(m.get(5).value(), std::nullopt);
  ASSERT_TRUE(m.put(5, bytes_of("first")));
  ASSERT_TRUE(m.put(5, bytes_of("second")));  // replaces
  ASSERT_TRUE(m.put(2, bytes_of("other")));
  EXPECT_EQ(text_of(**m.get(5)), "second");
  EXPECT_EQ(text_of(**m.get(2)), "other");
  // names tells where a revision lives; the NeverWritten texts below embed this same string.
  EXPECT_EQ(m.names(5), "rev 5 of this session");
}

TEST(ContainerRevs, FilesEachRevisionUnderRevs) {
  memory::Memory storage = memory::Memory::make("scale.tvd");
  auto c = storage::ready_now(container::Container::creating(storage::Any(storage), 1000));
  ASSERT_TRUE(c.has_value());
  container::Revs revs(*c);
  // names works before anything is written, joining the padded entry path with the storage name.
  EXPECT_EQ(revs.names(5), "revs/000005.json.gz of scale.tvd");
  EXPECT_EQ(revs.get(1).value(), std::nullopt);
  ASSERT_TRUE(revs.put(1, bytes_of("copy")));
  // The copy lands in the storage's own file map under the padded entry.
  EXPECT_EQ(text_of(storage.files().at(Entry("revs/000001.json.gz"))), "copy");
  EXPECT_EQ(text_of(**revs.get(1)), "copy");

  // A storage that refuses the file fails the put with its error.
  storage.refuse(Entry("revs/000002.json.gz"));
  auto refused = revs.put(2, bytes_of("copy"));
  ASSERT_FALSE(refused.has_value());
  // A refused put leaves no file under that entry.
  EXPECT_FALSE(storage.files().contains(Entry("revs/000002.json.gz")));
}

TEST(ContainerRevs, WritesIntoTheMirrorOfAResidentStorage) {
  memory::Memory storage = memory::Memory::with("scale.tvd", 1, false);
  auto c = storage::ready_now(container::Container::creating(storage::Any(storage), 1000));
  ASSERT_TRUE(c.has_value());
  container::Revs revs(*c);
  ASSERT_TRUE(revs.put(3, bytes_of("copy")));
  // With this storage the write goes to the container's kept mirror rather than the storage files,
  // yet get still reads it back.
  EXPECT_FALSE(storage.files().contains(entry(3)));
  EXPECT_EQ(text_of(c->kept()->files.at(entry(3))), "copy");
  EXPECT_EQ(text_of(**revs.get(3)), "copy");
}

TEST(RevFault, Texts) {
  const record::Digest expected = record::Digest::of("expected");
  const record::Digest actual = record::Digest::of("actual");
  // Every alternative names its revision except ArtworkFault, whose text comes from the wrapped
  // asset fault and its IoError kind.
  const std::vector<std::pair<RevFault, std::string>> cases = {
      {rev_fault::NeverWritten{5, "revs/000005.json.gz of scale.tvd"},
       "rev 5 was never written to revs/000005.json.gz of scale.tvd"},
      {rev_fault::NeverWritten{5, "rev 5 of this session"}, "rev 5 was never written to rev 5 of this session"},
      {rev_fault::Unreadable{3, IoError(ErrorKind::InvalidInput, "invalid gzip header")},
       "rev 3's copy could not be read: invalid gzip header"},
      {rev_fault::Unreadable{3, IoError(ErrorKind::UnexpectedEof)}, "rev 3's copy could not be read: unexpected end of file"},
      {rev_fault::NotADocument{4, doc::json::Error{"trailing characters", 1, 14}},
       "rev 4's copy is not a document this build reads: trailing characters at line 1 column 14"},
      {rev_fault::HashMismatch{6, expected, actual},
       "rev 6's copy holds bytes that hash to " + actual.to_string() + ", not " + expected.to_string()},
      {rev_fault::ArtworkFault{assets::asset_fault::Missing{"assets/ab of scale.tvd", IoError(ErrorKind::NotFound)}},
       "the document places artwork the container no longer holds: assets/ab of scale.tvd (entity not found)"},
      {rev_fault::WriteFailed{7, IoError(ErrorKind::PermissionDenied)}, "rev 7 could not be written: permission denied"},
  };
  // message is compared as exact text, so any wording change must be matched here.
  for (const auto& [fault, text] : cases) EXPECT_EQ(message(fault), text);
}

}  // namespace
}  // namespace tavrendol::store::revs
