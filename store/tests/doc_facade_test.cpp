/*
 * Tests the Doc facade in both its forms. One is attached to a store over a Memory container; the
 * other is shelved, keeping revisions in a session Shelf over a Repo. Shared cases make the same
 * calls on both forms and expect matching labels, stamps, read-back documents and refusals. Later
 * cases cover what only one form offers: camera, stamps from revision files, tags and nonces for
 * the attached form, and kept copies and worked records for the shelf. The attached form answers
 * from the store's rows and revision files, while the shelf answers from copies it keeps on each
 * submit or step.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "doc/tests/records_fixture.hpp"
#include "store/assets/held.hpp"
#include "store/facade/doc.hpp"
#include "store/facade/document_nonce.hpp"
#include "store/facade/label_of.hpp"
#include "store/facade/shelf.hpp"
#include "store/history/rows.hpp"
#include "store/revs/memory.hpp"
#include "store/revs/revision_file.hpp"
#include "store/tests/handle_support.hpp"

namespace tavrendol::store::facade {
namespace doc_facade_cases {

using doc::EntityRef;
using doc::Asset;
using doc::Image;
using doc::Commit;
using doc::Document;
using doc::BlockId;
using doc::ImageId;
using doc::PinId;
using doc::Repo;
using doc::Rev;
using doc::testing::add_asset;
using doc::testing::block_in;
using doc::testing::created;
using doc::testing::pin_on;
using doc::testing::svg_asset;
using doc::testing::updated;
using handle::Clock;
using handle::ClockStep;
using handle::Store;
using handle::WriteContext;
using record::Camera;
using record::Digest;
using storage::Any;
using storage::Entry;
using memory::Memory;
using testing::ann;
using testing::plain_context;
using worked::Worked;

using BlockOp = doc::BlockOp;
using ImageOp = doc::ImageOp;
using PinOp = doc::PinOp;

// The digest of an empty byte span. The facade reports it as the stamp digest of any revision it
// cannot answer for.
Digest digest_of_nothing() { return Digest::of(std::span<const std::uint8_t>()); }

// Creates block 1, which every other helper's records are placed in or refer to.
Commit add_container() { return Commit{"Add container", {created<BlockOp>(1, doc::Block{})}}; }

// Creates block id inside block 1 plus a pin with the same id on it. The revision therefore
// touches both a BlockId and a PinId with that number.
Commit add_block(std::uint32_t id) {
  return Commit{"Add block", {created<BlockOp>(id, block_in(1)), created<PinOp>(id, pin_on(id))}};
}

// Only updates an existing block, so the revision touches a single record.
Commit lock_block(std::uint32_t id) {
  return Commit{"Lock block", {updated<BlockOp>(id, doc::block_update::Locked{true})}};
}

// Built once and returned by reference, so every call shares one asset and therefore one hash.
const Asset& picture() {
  static const Asset a = svg_asset("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  return a;
}

// Adds the picture asset and image 1, owned by block 1, in one commit. Reading this revision back
// needs the artwork as well as the document copy.
Commit add_picture() {
  Image image;
  image.owner = BlockId{1};
  image.asset = picture().hash();
  return Commit{"Add picture", {add_asset(picture()), created<ImageOp>(1, image)}};
}

Doc attached_doc(const Memory& m) {
  // Seeds the store with the container commit under a synthetic clock, so rev 1 is a seed row. Any
  // seeding error's debug text is reported as a test failure.
  auto store = Store::seeded(Any(m), Clock::synthetic(1000, ClockStep{1, 0}), {add_container()}, ann());
  if (!store) ADD_FAILURE() << handle::debug_string(store.error());
  return Doc::attached(std::move(*store));
}

// A shelf whose history starts empty and whose first revision is the container.
Doc shelved_doc() {
  // Starts from an empty repo so that the container commit is submitted as an ordinary edit at rev
  // 1, unlike attached_doc, where it is the seed.
  Doc d = Doc::shelved(Repo{});
  EXPECT_EQ(d.submit(add_container(), plain_context()), Rev(1));
  return d;
}

// The digest a revision's copy has when the document is written alone.
Digest stamp_of(const Document& document, Rev rev) {
  // Writes the revision into fresh copy and asset stores. The digest that comes back is the one a
  // shelved doc should report as that rev's stamp.
  revs::Memory copies;
  assets::Held art;
  return *revs::write(copies, rev.value, document, art);
}

// ---------------------------------------------------------------- both forms

TEST(DocFacade, RevisionsItCannotAnswerForGiveNothingOrTheDigestOfNoBytes) {
  Memory m = Memory::make("scale.tvd");
  Doc forms[] = {attached_doc(m), shelved_doc()};
  for (Doc& d : forms) {
    // Neither form has a row or copy for revs 0, 2 and 99. The optional answers are empty, and the
    // stamp carries the digest of no bytes with the asked rev.
    for (std::uint64_t rev : {0u, 2u, 99u}) {
      EXPECT_EQ(d.label_at(Rev(rev)), std::nullopt) << rev;
      EXPECT_EQ(d.camera_at(Rev(rev)), std::nullopt) << rev;
      EXPECT_EQ(d.worked_at(Rev(rev)), std::nullopt) << rev;
      EXPECT_EQ(d.stamp_at(Rev(rev)), (stamp::Stamp{std::nullopt, rev, digest_of_nothing()})) << rev;
    }
    EXPECT_EQ(d.label_at(Rev(1)), "Add container");
    EXPECT_EQ(d.head().rev(), Rev(1));
  }
}

TEST(DocFacade, ReadsRevisionsBackAndRefusesThoseItDoesNotHold) {
  Memory m = Memory::make("scale.tvd");
  Doc forms[] = {attached_doc(m), shelved_doc()};
  // The refusal texts differ only in where the missing copy would live: a revision file of the
  // container, or a rev of the session.
  const std::string where[] = {"revs/000009.json.gz of scale.tvd", "rev 9 of this session"};
  for (int i = 0; i < 2; ++i) {
    Doc& d = forms[i];
    const Document rev1 = d.head();
    ASSERT_EQ(d.submit(add_picture(), plain_context()), Rev(2));
    const Document rev2 = d.head();

    // Rev 0 reads back as an empty document, even though nothing was ever written for it.
    auto zero = d.document_at(Rev(0));
    ASSERT_TRUE(zero.has_value());
    EXPECT_EQ(zero->content(), Document().content());
    auto one = d.document_at(Rev(1));
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->content(), rev1.content());
    EXPECT_EQ(one->rev(), Rev(1));
    // The artwork comes back from its own files, checked against its digest.
    auto two = d.document_at(Rev(2));
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(two->content(), rev2.content());
    ASSERT_NE(two->asset(picture().hash()), nullptr);

    // Rev 9 was never submitted, so both forms refuse it with the same read-back message, ending
    // in their own location.
    auto missing = d.document_at(Rev(9));
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message(),
              "the document at rev 9 could not be read back: rev 9 was never written to " + where[i]);
  }
}

TEST(DocFacade, SubmitPassesRefusalsBackUnchanged) {
  Memory m = Memory::make("scale.tvd");
  Doc forms[] = {attached_doc(m), shelved_doc()};
  for (Doc& d : forms) {
    // Pin 4 points at block 77, which does not exist. The commit is refused with the validator's
    // message, and neither head nor worked records change.
    auto refused = d.submit(Commit{"Orphan", {created<PinOp>(4, pin_on(77))}}, plain_context());
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message(), "Pin p4 owner b77 is not a block in the document");
    EXPECT_EQ(d.head().rev(), Rev(1));
    EXPECT_EQ(d.worked_at(Rev(2)), std::nullopt);

    // With nothing undone yet, a redo of rev 1 has nothing to take back.
    EXPECT_EQ(d.step(Rev(1), true, plain_context()).error().message(), "nothing stands ready to be taken back");
    ASSERT_EQ(d.submit(add_block(2), plain_context()), Rev(2));
    ASSERT_EQ(d.submit(add_block(3), plain_context()), Rev(3));
    // Undoing rev 2 while rev 3 is on top is refused, and the text names the current top.
    EXPECT_EQ(d.step(Rev(2), false, plain_context()).error().message(),
              "the step names a rev this trail no longer holds on top (Rev(3))");
    // After two fresh submits the redo side is empty, so a redo of rev 3 is refused as well.
    EXPECT_EQ(d.step(Rev(3), true, plain_context()).error().message(), "nothing stands ready to be taken back");
    EXPECT_EQ(d.head().rev(), Rev(3));
  }
}

TEST(DocFacade, HistorySourceIsTheStoresRowsOrTheShelfsCommits) {
  Memory m = Memory::make("scale.tvd");
  Doc attached = attached_doc(m);
  Doc shelved = shelved_doc();
  for (Doc* d : {&attached, &shelved}) {
    // Both forms submit and then undo, giving three revisions with matching labels. Only the
    // store's history rows carry a written value.
    ASSERT_EQ(d->submit(add_block(2), plain_context()), Rev(2));
    ASSERT_EQ(d->step(Rev(2), false, plain_context()), Rev(3));
  }
  auto kept = history::rows(attached.history_source(), attached.tags());
  auto shelf = history::rows(shelved.history_source(), shelved.tags());
  ASSERT_EQ(kept.size(), 3u);
  ASSERT_EQ(shelf.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(kept[i].label, shelf[i].label);
    EXPECT_EQ(kept[i].rev, i + 1);
    EXPECT_TRUE(kept[i].written.has_value());
    EXPECT_FALSE(shelf[i].written.has_value());
  }
  EXPECT_EQ(kept[2].label, "Undo Add block");
  // The shelf's first revision is an edit, the store's a seed: only the
  // seed cannot be undone.
  EXPECT_EQ(attached.trail().undo, (std::vector<doc::Entry>{}));
  // The shelf's undo entry pairs rev 1 with rev 0, the empty document before it. Both trails
  // return to top rev 1 after undoing rev 2.
  EXPECT_EQ(shelved.trail().undo, (std::vector<doc::Entry>{{Rev(1), Rev(0)}}));
  EXPECT_EQ(attached.trail().redo, shelved.trail().redo);
  EXPECT_EQ(attached.trail().top, Rev(1));
  EXPECT_EQ(shelved.trail().top, Rev(1));
}

// ---------------------------------------------------------------- container-backed

TEST(AttachedDoc, UndoAndRedoAnswerCameraAndWorkedFromTheEditBehindThem) {
  Memory m = Memory::make("scale.tvd");
  Doc d = attached_doc(m);
  const std::vector<BlockId> scope{BlockId{1}, BlockId{2}};
  const std::vector<std::string> names{"Top", "Inner"};
  // The edit context has a scope and camera of its own. The elsewhere context differs in camera
  // and has no scope, so matching answers at revs 3 and 4 show they come from rev 2.
  const WriteContext edit{.author = ann(), .scope = scope, .scope_names = names, .camera = {4.0f, 5.0f, 2.0f}};
  const WriteContext elsewhere{.author = ann(), .scope = {}, .scope_names = {}, .camera = {-1.0f, -1.0f, 0.25f}};

  ASSERT_EQ(d.submit(add_block(2), edit), Rev(2));
  ASSERT_EQ(d.step(Rev(2), false, elsewhere), Rev(3));
  ASSERT_EQ(d.step(Rev(3), true, elsewhere), Rev(4));

  const Worked behind{.touched = {BlockId{2}, PinId{2}}, .scope = BlockId{2}};  // the innermost opened block
  // Undo at rev 3 and redo at rev 4 report rev 2's camera and worked record, not those of the
  // context they were made under.
  for (std::uint64_t rev : {2u, 3u, 4u}) {
    EXPECT_EQ(d.camera_at(Rev(rev)), (Camera{4.0f, 5.0f, 2.0f})) << rev;
    EXPECT_EQ(d.worked_at(Rev(rev)), behind) << rev;
  }
  EXPECT_EQ(d.label_at(Rev(3)), "Undo Add block");
  EXPECT_EQ(d.label_at(Rev(4)), "Redo Undo Add block");

  // A row recorded without a scope keeps its touched list and has no scope.
  EXPECT_EQ(d.worked_at(Rev(1)), (Worked{.touched = {BlockId{1}}, .scope = BlockId{}}));
  // Rev 1's camera, (0, 0, 1), differs from both contexts used in this test.
  EXPECT_EQ(d.camera_at(Rev(1)), (Camera{0.0f, 0.0f, 1.0f}));
}

TEST(AttachedDoc, StampsAreTheRowsFileDigests) {
  Memory m = Memory::make("scale.tvd");
  Doc d = attached_doc(m);
  ASSERT_EQ(d.submit(add_block(2), plain_context()), Rev(2));
  for (std::uint64_t rev : {1u, 2u}) {
    // Revision files are named with a six-digit zero-padded rev, so rev 2 is revs/000002.json.gz.
    // The stamp's digest is the digest of those bytes and equals the hash in row rev - 1.
    const auto bytes = m.files().at(Entry(fmt::format("revs/{:06}.json.gz", rev)));
    EXPECT_EQ(d.stamp_at(Rev(rev)), (stamp::Stamp{std::nullopt, rev, Digest::of(bytes)}));
    EXPECT_EQ(d.stamp_at(Rev(rev)).digest, d.store()->rows()[rev - 1].hash);
  }
}

TEST(AttachedDoc, ArtworkWhoseFileWasReplacedIsUnreachable) {
  Memory m = Memory::make("scale.tvd");
  Doc d = attached_doc(m);
  ASSERT_EQ(d.submit(add_picture(), plain_context()), Rev(2));
  const std::string hex = doc::to_string(picture().hash());
  // The picture's artwork is stored under its hash in hex with an .svg extension.
  const Entry file("assets/" + hex + ".svg");
  ASSERT_TRUE(m.files().contains(file));
  const std::string other = "<svg/>";
  // Overwriting that file makes rev 2 unreadable: its bytes no longer hash to the address the
  // document uses, and the message names both hashes.
  ASSERT_TRUE(storage::ready_now(m.write(file, testing::bytes_of(other))));

  auto read = d.document_at(Rev(2));
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().message(),
            "the document at rev 2 could not be read back: the document places artwork addressed as " + hex +
                ", but assets/" + hex + " of scale.tvd holds bytes that hash to " +
                Digest::of(other).to_string() + " — the payload has been replaced");
}

TEST(AttachedDoc, NamesItsContainerAndOffersItsStoreForTags) {
  Memory m = Memory::make("scale.tvd");
  Doc d = attached_doc(m);
  EXPECT_EQ(d.container_name(), "scale.tvd");
  EXPECT_EQ(d.shelf_tags(), nullptr);
  ASSERT_NE(d.store(), nullptr);
  // An attached doc has no shelf tags, so tags go through its store. The label " final " comes
  // back trimmed as "final".
  ASSERT_TRUE(d.store()->tag(Rev(1), " final ", false, plain_context()).has_value());
  ASSERT_EQ(d.tags().of(1).size(), 1u);
  EXPECT_EQ(d.tags().of(1)[0], "final");
  EXPECT_TRUE(d.nonce().has_value());
}

TEST(AttachedDoc, AfterPartingFromItsContainerEveryStepIsReadOnly) {
  Memory m = Memory::make("scale.tvd");
  Doc d = attached_doc(m);
  // With the manifest refused, the submit fails at the append. The session still moves its head to
  // rev 2, which has no row, and later steps are refused as read-only.
  m.refuse(Entry("manifest.jsonl"));
  EXPECT_EQ(d.submit(add_block(2), plain_context()).error().message(),
            "the row could not be appended: manifest.jsonl is an entry this map refuses to write");
  // The session shows the new revision, which has no row: no label.
  EXPECT_EQ(d.head().rev(), Rev(2));
  EXPECT_EQ(d.label_at(Rev(2)), std::nullopt);
  EXPECT_EQ(d.step(Rev(2), false, plain_context()).error().message(), "this diagram is open read-only");
  // What was written before stays readable.
  EXPECT_TRUE(d.document_at(Rev(1)).has_value());
}

TEST(DocumentNonce, DocumentsAttachedInOneProcessGetDifferentNonces) {
  Memory a = Memory::make("a.tvd");
  Memory b = Memory::make("b.tvd");
  // Two attached docs get different nonces. A thousand mints in a row are all distinct, and none
  // equals the first doc's nonce.
  Doc first = attached_doc(a);
  Doc second = attached_doc(b);
  ASSERT_TRUE(first.nonce() && second.nonce());
  EXPECT_NE(*first.nonce(), *second.nonce());

  std::set<std::uint64_t> minted;
  for (int i = 0; i < 1000; ++i) minted.insert(DocumentNonce::mint().value);
  EXPECT_EQ(minted.size(), 1000u);
  EXPECT_FALSE(minted.contains(first.nonce()->value));
}

// ---------------------------------------------------------------- shelf-backed

TEST(ShelvedDoc, SubmitKeepsACopyAndWhatTheRevisionWorkedOn) {
  Doc d = shelved_doc();
  // Each submit keeps a copy and a worked record. Revs 1 and 2 only create records and record no
  // scope, while rev 3 updates block 2 and records block 1 as its scope.
  ASSERT_EQ(d.submit(add_block(2), plain_context()), Rev(2));
  ASSERT_EQ(d.submit(lock_block(2), plain_context()), Rev(3));

  // Created records are not in the document before the fold: no scope.
  EXPECT_EQ(d.worked_at(Rev(1)), (Worked{.touched = {BlockId{1}}, .scope = BlockId{}}));
  EXPECT_EQ(d.worked_at(Rev(2)), (Worked{.touched = {BlockId{2}, PinId{2}}, .scope = BlockId{}}));
  EXPECT_EQ(d.worked_at(Rev(3)), (Worked{.touched = {BlockId{2}}, .scope = BlockId{1}}));

  for (std::uint64_t rev : {1u, 2u, 3u}) {
    auto document = d.document_at(Rev(rev));
    ASSERT_TRUE(document.has_value()) << rev;
    // A shelved stamp's digest is the one produced by writing the read-back document alone at that
    // rev, never the digest of no bytes. Shelved revisions report no camera.
    EXPECT_EQ(d.stamp_at(Rev(rev)), (stamp::Stamp{std::nullopt, rev, stamp_of(*document, Rev(rev))})) << rev;
    EXPECT_NE(d.stamp_at(Rev(rev)).digest, digest_of_nothing());
    EXPECT_EQ(d.camera_at(Rev(rev)), std::nullopt);
  }
  EXPECT_EQ(d.document_at(Rev(3))->content(), d.head().content());
  // The shelf has no container, store or nonce, so each of these accessors is empty.
  EXPECT_EQ(d.container_name(), std::nullopt);
  EXPECT_EQ(d.store(), nullptr);
  EXPECT_EQ(d.nonce(), std::nullopt);
}

TEST(ShelvedDoc, AStepWorkedOnWhatTheRevisionItNamesWorkedOn) {
  Doc d = shelved_doc();
  ASSERT_EQ(d.submit(add_block(2), plain_context()), Rev(2));
  const Document before = d.head();
  ASSERT_EQ(d.submit(lock_block(2), plain_context()), Rev(3));
  const Document locked = d.head();

  // Undo and redo copy the worked record of rev 3, the revision they name, rather than working out
  // their own. After the redo the trail's top is rev 3 again.
  ASSERT_EQ(d.step(Rev(3), false, plain_context()), Rev(4));
  EXPECT_EQ(d.worked_at(Rev(4)), d.worked_at(Rev(3)));
  EXPECT_EQ(d.label_at(Rev(4)), "Undo Lock block");
  EXPECT_EQ(d.head().content(), before.content());
  EXPECT_EQ(d.document_at(Rev(4))->content(), before.content());

  ASSERT_EQ(d.step(Rev(4), true, plain_context()), Rev(5));
  EXPECT_EQ(d.worked_at(Rev(5)), d.worked_at(Rev(3)));
  EXPECT_EQ(d.label_at(Rev(5)), "Redo Undo Lock block");
  EXPECT_EQ(d.head().content(), locked.content());
  EXPECT_EQ(d.trail().top, Rev(3));
}

TEST(ShelvedDoc, AnUndoWhoseEarlierRevisionWasNeverKeptIsUnreachable) {
  // Folding commits into the repo gives head rev 1 but keeps no copy of it. Undoing rev 2 needs
  // rev 1, so it is refused as unreachable, and trail and head stay as they were.
  auto repo = Repo::folding(std::vector<Commit>{add_container()});
  ASSERT_TRUE(repo.has_value());
  Doc d = Doc::shelved(std::move(*repo));
  EXPECT_EQ(d.trail().top, Rev(1));
  ASSERT_EQ(d.submit(add_block(2), plain_context()), Rev(2));
  const auto trail = d.trail();

  auto undo = d.step(Rev(2), false, plain_context());
  ASSERT_FALSE(undo.has_value());
  EXPECT_EQ(undo.error(), (Refusal{refusal::Unreachable{Rev(1), "rev 1 was never written to rev 1 of this session"}}));
  EXPECT_EQ(d.trail(), trail);
  EXPECT_EQ(d.head().rev(), Rev(2));
  // Nothing was kept for the revisions the shelf started from.
  EXPECT_EQ(d.worked_at(Rev(1)), std::nullopt);
}

TEST(ShelvedDoc, TagsAreItsOwn) {
  Doc d = shelved_doc();
  ASSERT_NE(d.shelf_tags(), nullptr);
  // Tags applied straight to the shelf's tag set are what tags() reports for that rev.
  d.shelf_tags()->apply(1, "draft", false);
  ASSERT_EQ(d.tags().of(1).size(), 1u);
  EXPECT_EQ(d.tags().of(1)[0], "draft");
}

TEST(Shelf, ArtworkThatIsMissingOrReplacedIsUnreachable) {
  auto repo = Repo::folding(std::vector<Commit>{add_container(), add_picture()});
  ASSERT_TRUE(repo.has_value());
  Shelf kept;
  // keep stores the document copy and its one artwork asset. Reading rev 2 back then matches the
  // repo's head content.
  kept.keep(Rev(2), repo->head(), Worked{});
  ASSERT_EQ(kept.assets.assets().size(), 1u);
  auto read = kept.at(Rev(2));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->content(), repo->head().content());

  const std::string hex = doc::to_string(picture().hash());
  Shelf bare;  // the copy without its artwork
  // A shelf given only the copy refuses rev 2, reporting the artwork as not found in this session.
  ASSERT_TRUE(bare.revs.put(2, kept.revs.copies().at(2)));
  EXPECT_EQ(bare.at(Rev(2)).error(),
            (Refusal{refusal::Unreachable{
                Rev(2), "the document places artwork the container no longer holds: " + hex +
                            " in this session (entity not found)"}}));

  const Asset other = svg_asset("<svg/>");
  // Putting a different asset under the picture's hash gives the replaced-payload refusal, naming
  // both hashes.
  ASSERT_TRUE(bare.assets.put(picture().hash(), other));
  EXPECT_EQ(bare.at(Rev(2)).error().message(),
            "the document at rev 2 could not be read back: the document places artwork addressed as " + hex +
                ", but " + hex + " in this session holds bytes that hash to " +
                doc::to_string(other.hash()) + " — the payload has been replaced");
}

TEST(Shelf, KeepingARevisionAgainReplacesWhatItWorkedOn) {
  Shelf shelf;
  const Document empty;
  // Keeping rev 1 a second time replaces its worked record rather than merging the two. A rev that
  // was never kept gives none.
  shelf.keep(Rev(1), empty, Worked{.touched = {BlockId{1}}, .scope = BlockId{}});
  shelf.keep(Rev(1), empty, Worked{.touched = {PinId{4}}, .scope = BlockId{2}});
  EXPECT_EQ(shelf.worked_at(Rev(1)), (Worked{.touched = {PinId{4}}, .scope = BlockId{2}}));
  EXPECT_EQ(shelf.worked_at(Rev(2)), std::nullopt);
}

TEST(LabelOf, CopiesTheLabelOfTheCommitThatMadeTheRevision) {
  // label_of copies the label of the commit that made the rev. It gives nothing for rev 0 or for a
  // rev past the head.
  auto repo = Repo::folding(std::vector<Commit>{add_container(), add_block(2)});
  ASSERT_TRUE(repo.has_value());
  EXPECT_EQ(label_of(*repo, Rev(0)), std::nullopt);
  EXPECT_EQ(label_of(*repo, Rev(1)), "Add container");
  EXPECT_EQ(label_of(*repo, Rev(2)), "Add block");
  EXPECT_EQ(label_of(*repo, Rev(3)), std::nullopt);
}

}  // namespace
}  // namespace tavrendol::store::facade
