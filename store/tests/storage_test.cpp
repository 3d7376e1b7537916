/*
 * Tests the storage layer's building blocks. Fragments holds bytes as shared leaf fragments and
 * nested groups, and is checked to compare, hash, read and report shared stretches the same way
 * its joined bytes would, however the bytes are cut. Name and path_components check which texts
 * count as a single path component. Entry is checked for how it joins and orders, and IoError for
 * how it builds its message. ready_now polls an operation once and turns a pending answer into the
 * not_ready error, and Any is checked to pass each call through to an in-memory storage.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "store/record/digest.hpp"
#include "store/storage/any.hpp"
#include "store/storage/fragments.hpp"
#include "store/storage/entry.hpp"
#include "store/storage/name.hpp"
#include "store/storage/ready_now.hpp"
#include "store/tests/support.hpp"

namespace tavrendol::store::storage {
namespace storage_cases {

// Bytes cut into fragments, each a string.
Fragments cut(std::initializer_list<std::string_view> texts) {
  // Each text becomes its own fragment, empty ones included. So cut({"", ""}) holds two empty
  // fragments, and the first case expects that to equal no fragments at all.
  Fragments fragments;
  for (std::string_view t : texts) fragments.add(Bytes(t.begin(), t.end()));
  return fragments;
}

TEST(Fragments, CompareAndHashTheirBytesHoweverTheyAreCut) {
  // One fragment object is shared by pointer between files. The cases below show that equality
  // goes by the bytes and not by which object holds them.
  const Fragment shared_fragment = std::make_shared<const Bytes>(Bytes{'m', 'i', 'd'});
  auto around = [&](std::string_view before, std::string_view after) {
    Fragments fragments;
    fragments.add(Bytes(before.begin(), before.end()));
    fragments.add(shared_fragment);
    fragments.add(Bytes(after.begin(), after.end()));
    return fragments;
  };
  struct Case {
    const char* what;
    Fragments a;
    Fragments b;
    bool equal;
  };
  // "a shared fragment at another place" differs because around("a", "bcd") joins to "amidbcd" and
  // around("ab", "cd") joins to "abmidcd". "a shared fragment and its bytes" is equal because both
  // join to "abmidcd".
  const Case cases[] = {
      {"both empty", Fragments(), cut({"", ""}), true},
      {"one fragment and many", cut({"abcdef"}), cut({"a", "bc", "def"}), true},
      {"cut at other places", cut({"ab", "cdef"}), cut({"abc", "d", "ef"}), true},
      {"the last byte differs", cut({"ab", "cdef"}), cut({"abc", "d", "eg"}), false},
      {"the first byte differs", cut({"xbcdef"}), cut({"a", "bcdef"}), false},
      {"a prefix", cut({"abc"}), cut({"abc", "d"}), false},
      {"a shared fragment between equal ones", around("ab", "cd"), around("ab", "cd"), true},
      {"a shared fragment, differing after it", around("ab", "cd"), around("ab", "ce"), false},
      {"a shared fragment at another place", around("a", "bcd"), around("ab", "cd"), false},
      {"a shared fragment and its bytes", around("ab", "cd"), cut({"abm", "idcd"}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each comparison runs in both orders, so the result must not depend on which side is longer
    // or cut more finely.
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
    const Bytes a = c.a.joined();
    const Bytes b = c.b.joined();
    // size() has to give the joined length without joining the fragments.
    EXPECT_EQ(a.size(), c.a.size());
    EXPECT_EQ(c.a == std::span<const std::uint8_t>(b), c.equal);
    EXPECT_EQ(a == b, c.equal);
    // A digest over fragments must match the digest of the joined bytes, so a revision's hash is
    // the same however its bytes were gathered.
    EXPECT_EQ(record::Digest::of(c.a), record::Digest::of(a));
    EXPECT_EQ(record::Digest::of(c.b), record::Digest::of(b));
  }
}

// Long bytes hash alike in fragments of any length, across the runs the hasher
// is handed.
TEST(Fragments, LongBytesHashAlikeHoweverTheyAreCut) {
  // The sizes fall just below, at and past multiples of 65 536. The last list is 24 pieces of 3
  // 000 bytes plus one single byte, 72 001 bytes in all.
  const std::vector<std::vector<std::size_t>> cuts = {
      {200'000},
      {1, 65'535, 65'536, 70'000},
      {2 * 65'536 + 5, 7},
      {3'000, 3'000, 3'000, 3'000, 3'000, 3'000, 3'000, 3'000, 3'000, 3'000, 3'000, 3'000, 3'000, 3'000, 3'000, 3'000,
       3'000, 3'000, 3'000, 3'000, 3'000, 3'000, 3'000, 3'000, 1},
  };
  for (const std::vector<std::size_t>& sizes : cuts) {
    Fragments fragments;
    std::uint8_t next = 0;
    for (const std::size_t n : sizes) {
      Bytes fragment(n);
      // The running value steps by 7 and wraps at 256. It carries on from one fragment into the
      // next, so the joined bytes form one sequence whatever the cut points are.
      for (std::uint8_t& b : fragment) b = next += 7;
      fragments.add(std::move(fragment));
    }
    EXPECT_EQ(record::Digest::of(fragments), record::Digest::of(fragments.joined())) << sizes.size() << " fragments";
  }
}

// Where two files are alike: in the fragments and groups both hold at one
// place, however deep in other groups, and nowhere else.
TEST(Fragments, AreAlikeWhereTheyHoldOnePartAtOnePlace) {
  // g holds "ab" and "cde", bc holds "z" and "uv", and h nests g before "f". A stretch is a byte
  // range [from, to) where both files hold the same fragment object at the same offset.
  auto leaf = [](std::string_view text) { return std::make_shared<const Bytes>(text.begin(), text.end()); };
  auto group = [](std::initializer_list<std::variant<Fragment, Fragments::Group>> parts) {
    Fragments file;
    for (const auto& p : parts) std::visit([&file](const auto& part) { file.add(part); }, p);
    return file;
  };
  const Fragment l1 = leaf("ab"), l2 = leaf("cde"), l3 = leaf("f"), l4 = leaf("g");
  const Fragment a2 = leaf("xy"), b1 = leaf("z"), c2 = leaf("uv"), d3 = leaf("xyz");
  const auto g = std::make_shared<const Fragments>(group({l1, l2}));
  const auto bc = std::make_shared<const Fragments>(group({b1, c2}));
  const auto h = std::make_shared<const Fragments>(group({g, l3}));
  using Stretches = Fragments::Stretches;
  struct Case {
    const char* what;
    Fragments a;
    Fragments b;
    std::size_t limit;
    Stretches alike;
  };
  // Each expected stretch traces through the parts. In the fourth case, a is "xy" followed by the
  // group of "z" and "uv", and b is "xyz" followed by "uv". Only "uv" is shared, at bytes 3 to 5.
  // In the limit case, "ab" ends at byte 2, so "cde" at offset 2 is never looked for.
  const Case cases[] = {
      {"one group at one place", group({g}), group({g, l3}), SIZE_MAX, {{0, 5}}},
      {"a group and its parts, joined", group({g, l3}), group({l1, l2, l3}), SIZE_MAX, {{0, 6}}},
      {"a group deeper in one file", group({h, l4}), group({g, l3, l4}), SIZE_MAX, {{0, 7}}},
      {"a part across the start of a group", group({a2, bc}), group({d3, c2}), SIZE_MAX, {{3, 5}}},
      {"equal bytes in other fragments", group({l1}), group({leaf("ab")}), SIZE_MAX, {}},
      {"one part at other places", group({l3, l1}), group({l1, l3}), SIZE_MAX, {}},
      {"nothing looked for from the limit on", group({l1, l2, l3}), group({l1, l2, l4}), 2, {{0, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stretches got;
    // got is reused for the reversed call. The test therefore expects alike to replace what got
    // holds, and to give the same answer in either argument order.
    Fragments::alike(c.a, c.b, c.limit, got);
    EXPECT_EQ(got, c.alike);
    Fragments::alike(c.b, c.a, c.limit, got);
    EXPECT_EQ(got, c.alike);
  }
}

// Files made of fragments and groups drawn from one pool, and files made
// from those as a later revision is: a part replaced, a group's parts laid
// out in its place, or parts gathered into a new group. Two files then hold
// parts alike at one place, at other places, inside groups of other shapes,
// and equal bytes in parts that differ. Compared, read, or told where they
// are alike, they answer as their bytes joined do, and every fragment both
// hold at one place lies where they are alike.
TEST(Fragments, FilesOfSharedGroupsCompareReadAndAlignAsTheirBytes) {
  // A fixed seed builds the same files on every run, so a failure can be repeated.
  std::mt19937 rng(3);
  auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  // Fragments of two letters only: parts that differ often hold equal bytes.
  std::vector<Fragment> leaves;
  for (int i = 0; i < 12; ++i) {
    // Each leaf has 1 to 9 bytes, each 'a' or 'b'.
    Bytes bytes(1 + pick(9));
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>('a' + pick(2));
    leaves.push_back(std::make_shared<const Bytes>(std::move(bytes)));
  }
  // A file's parts: a leaf or a group, by its place in its pool.
  struct Part {
    bool group;
    std::size_t index;
  };
  using Parts = std::vector<Part>;
  // This keeps the layout each group was made from, so case 1 below can lay a group's parts back
  // out in its place.
  std::vector<Parts> group_parts;
  std::vector<Fragments::Group> groups;
  auto made = [&](const Parts& parts) {
    Fragments file;
    for (const Part& p : parts) {
      if (p.group) {
        file.add(groups[p.index]);
      } else {
        file.add(leaves[p.index]);
      }
    }
    return file;
  };
  auto some_part = [&] {
    // A leaf is chosen while no group exists yet. After that, a leaf or a group is chosen with
    // even odds, so later groups can nest earlier ones.
    return groups.empty() || pick(2) == 0 ? Part{false, pick(leaves.size())} : Part{true, pick(groups.size())};
  };
  auto some_parts = [&](std::size_t most) {
    // A layout holds from 0 up to `most` parts, so empty files occur.
    Parts parts(pick(most + 1));
    for (Part& p : parts) p = some_part();
    return parts;
  };
  auto add_group = [&](Parts parts) {
    groups.push_back(std::make_shared<const Fragments>(made(parts)));
    group_parts.push_back(std::move(parts));
    return Part{true, groups.size() - 1};
  };
  for (int i = 0; i < 12; ++i) add_group(some_parts(4));
  std::vector<Parts> layouts;
  for (int i = 0; i < 30; ++i) layouts.push_back(some_parts(6));
  // Each of the first 30 layouts yields one successor, shaped like a later revision of it. Empty
  // layouts yield none, so there are between 30 and 60 files.
  for (std::size_t i = 0; i < 30; ++i) {
    Parts next = layouts[i];
    if (next.empty()) continue;
    const std::size_t at = pick(next.size());
    switch (pick(3)) {
      case 0: next[at] = some_part(); break;
      case 1:
        // Laying out applies only when the chosen part is a group. For a leaf, the layout passes
        // on unchanged.
        if (next[at].group) {
          const Parts inner = group_parts[next[at].index];
          next.erase(next.begin() + static_cast<std::ptrdiff_t>(at));
          next.insert(next.begin() + static_cast<std::ptrdiff_t>(at), inner.begin(), inner.end());
        }
        break;
      default: {
        // From 1 to 3 parts, clipped at the layout's end, are gathered into a new group. That
        // group joins the pool and takes their place.
        const std::size_t to = std::min(next.size(), at + 1 + pick(3));
        const Part gathered = add_group(Parts(next.begin() + static_cast<std::ptrdiff_t>(at),
                                              next.begin() + static_cast<std::ptrdiff_t>(to)));
        next.erase(next.begin() + static_cast<std::ptrdiff_t>(at), next.begin() + static_cast<std::ptrdiff_t>(to));
        next.insert(next.begin() + static_cast<std::ptrdiff_t>(at), gathered);
      }
    }
    layouts.push_back(std::move(next));
  }
  std::vector<Fragments> files;
  for (const Parts& parts : layouts) files.push_back(made(parts));

  // Every ordered pair is checked, including each file against itself, where everything should be
  // alike.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Fragments& a = files[i];
    const Bytes ja = a.joined();
    ASSERT_EQ(ja.size(), a.size());
    for (int k = 0; k < 20 && !ja.empty(); ++k) {
      const std::size_t at = pick(ja.size());
      // n runs from 1 to size − at, so every read stays inside the file.
      const std::size_t n = 1 + pick(ja.size() - at);
      std::vector<std::uint8_t> room(n);
      // read is given room as scratch space and hands back a pointer to the n bytes. Only that
      // returned pointer is checked.
      const std::uint8_t* got = a.read(at, n, room.data());
      EXPECT_TRUE(std::equal(got, got + n, ja.begin() + static_cast<std::ptrdiff_t>(at))) << i << " at " << at;
    }
    for (std::size_t j = 0; j < files.size(); ++j) {
      SCOPED_TRACE(::testing::Message() << i << " and " << j);
      const Fragments& b = files[j];
      const Bytes jb = b.joined();
      EXPECT_EQ(a == b, ja == jb);
      Fragments::Stretches alike;
      Fragments::alike(a, b, SIZE_MAX, alike);
      std::size_t after = 0;
      for (const auto& [from, to] : alike) {
        // Stretches must be non-empty, in increasing order and inside both files. They must be
        // separated by a gap, because from > after rejects stretches that touch, so touching
        // stretches have to come back merged.
        ASSERT_TRUE(from < to && (from == 0 || from > after) && to <= std::min(ja.size(), jb.size()));
        EXPECT_TRUE(std::equal(ja.begin() + static_cast<std::ptrdiff_t>(from), ja.begin() + static_cast<std::ptrdiff_t>(to),
                               jb.begin() + static_cast<std::ptrdiff_t>(from)));
        after = to;
      }
      // The fragments of `b` by where they start.
      std::multimap<std::size_t, const Bytes*> in_b;
      std::size_t at = 0;
      b.each_fragment([&](const Fragment& f) {
        in_b.emplace(at, f.get());
        at += f->size();
      });
      at = 0;
      // Every fragment object of a that b holds at the same start offset must lie wholly inside
      // one reported stretch.
      a.each_fragment([&](const Fragment& f) {
        const auto [first, last] = in_b.equal_range(at);
        if (std::any_of(first, last, [&](const auto& e) { return e.second == f.get(); })) {
          EXPECT_TRUE(std::any_of(alike.begin(), alike.end(), [&](const auto& s) {
            return s.first <= at && at + f->size() <= s.second;
          })) << "the fragment at " << at;
        }
        at += f->size();
      });
    }
  }
}

TEST(Name, TrimsAndKeepsOnlySinglePathComponents) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> name;
  };
  // Names are trimmed of Unicode white space at both ends. A name is refused when it is empty,
  // starts with a dot, is not UTF-8, or spans more than one path component.
  const Case cases[] = {
      {"scale.tvd", "scale.tvd"},
      {"  scale.tvd  ", "scale.tvd"},
      {"\u3000scale.tvd\u2029\t", "scale.tvd"},  // Unicode white space, not only ASCII
      {"my diagram", "my diagram"},             // inner white space stays
      {"a/", "a/"},                               // a trailing slash stays part of the name
      {"a/.", "a/."},
      {"a//", "a//"},
      {"/", "/"},                                 // the root alone is one component
      {"Ωμέγα.tvd", "Ωμέγα.tvd"},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {".hidden", std::nullopt},
      {"  .x  ", std::nullopt},
      {"..", std::nullopt},
      {"a/b", std::nullopt},
      {"/a", std::nullopt},
      {"a/..", std::nullopt},
      {"a/../b", std::nullopt},
      {"\xff.tvd", std::nullopt},  // not UTF-8
  };
  for (const Case& c : cases) {
    std::optional<Name> made = Name::make(c.text);
    if (c.name) {
      ASSERT_TRUE(made.has_value()) << c.text;
      EXPECT_EQ(made->text(), *c.name) << c.text;
      // Formatting a Name gives exactly its text.
      EXPECT_EQ(fmt::format("{}", *made), *c.name);
    } else {
      EXPECT_FALSE(made.has_value()) << c.text;
    }
  }
}

TEST(Name, CountsComponentsAsAPosixPathParser) {
  struct Case {
    std::string_view path;
    std::size_t components;
  };
  // A trailing slash, a trailing "." and a doubled slash add no component, while ".." counts as
  // one. An empty path has none.
  const Case cases[] = {{"scale.tvd", 1}, {"a/", 1}, {"a/.", 1}, {"a/./", 1}, {"/", 1},  {".", 1},
                        {"./a", 2},       {"a/b", 2}, {"/a", 2},  {"a/..", 2}, {"", 0},   {"a//b/", 2}};
  for (const Case& c : cases) EXPECT_EQ(path_components(c.path), c.components) << c.path;
}

TEST(Entry, JoinsUnderADirectoryAndOrdersByBytes) {
  // under joins a directory and a name with a single slash.
  EXPECT_EQ(Entry::under(Entry(entries::REVS), "000001.json.gz").text(), "revs/000001.json.gz");
  EXPECT_EQ(fmt::format("[{}]", Entry()), "[]");
  EXPECT_TRUE(Entry().empty());
  // Byte order: uppercase before lowercase, a prefix first, non-ASCII last.
  EXPECT_LT(Entry("Z"), Entry("a"));
  EXPECT_LT(Entry("revs"), Entry("revs/1"));
  // "\xc3\xa9" starts with a byte above 0x7F, so it sorts after any ASCII letter.
  EXPECT_LT(Entry("z"), Entry("\xc3\xa9"));
  EXPECT_EQ(Entry(std::string("lock")), Entry(entries::LOCK));
}

TEST(IoError, ShowsItsMessageOrTheKindsDescription) {
  // With no message given, the text is the kind's own description.
  EXPECT_EQ(IoError(ErrorKind::NotFound).message(), "entity not found");
  EXPECT_EQ(IoError(ErrorKind::PermissionDenied, "lock is an entry this map refuses to write").message(),
            "lock is an entry this map refuses to write");
  EXPECT_EQ(IoError(ErrorKind::Other, "").message(), "");  // an empty message is still a message
  EXPECT_EQ(not_ready().kind, ErrorKind::WouldBlock);
  EXPECT_EQ(not_ready().message(), "this storage is read as if it were ready, and it was not");
  // 56 is the byte length of the message checked on the line above.
  EXPECT_EQ(NOT_READY.size(), 56u);
}

// An operation that would finish on its second poll, and records what it did.
struct Probe {
  int polls = 0;
  int finished = 0;
  int destroyed = 0;
};

// Returns an operation that is pending on its first poll and yields 42 on its second. The Guard is
// owned by the closure through a shared_ptr, so the destroyed count goes up when the operation's
// closure is freed.
Op<int> two_step(Probe& probe) {
  struct Guard {
    explicit Guard(Probe* probe) : p(probe) {}
    Guard(const Guard&) = delete;
    ~Guard() { ++p->destroyed; }
    Probe* p;
  };
  return Op<int>([&probe, guard = std::make_shared<Guard>(&probe)]() -> base::Poll<IoResult<int>> {
    if (++probe.polls == 1) return base::Poll<IoResult<int>>::pending();
    ++probe.finished;
    return IoResult<int>(42);
  });
}

TEST(ReadyNow, PollsOnceAndTurnsPendingIntoWouldBlock) {
  Probe probe;
  // The single poll leaves the operation pending, so ready_now returns not_ready instead of
  // waiting for 42.
  IoResult<int> out = ready_now(two_step(probe));
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error(), not_ready());
  EXPECT_EQ(probe.polls, 1);
  EXPECT_EQ(probe.finished, 0);  // what it would have done next never happens
  // After its one poll, the operation is destroyed exactly once.
  EXPECT_EQ(probe.destroyed, 1);
}

TEST(ReadyNow, PassesReadyOutputsAndErrorsThrough) {
  // Operations that are already ready return their value or their error unchanged.
  EXPECT_EQ(ready_now(Op<int>::ready(IoResult<int>(7))), IoResult<int>(7));
  IoResult<void> failed = ready_now(Op<void>::ready(std::unexpected(IoError(ErrorKind::NotFound))));
  EXPECT_EQ(failed, IoResult<void>(std::unexpected(IoError(ErrorKind::NotFound))));
}

// An error type of its own that has an input/output case, as the container
// creation's does.
struct Wrapped {
  explicit Wrapped(IoError e) : io(std::move(e)) {}
  IoError io;
};

TEST(ReadyNow, MapsPendingIntoAnErrorTypeWithAnIoCase) {
  // This future never finishes. The test shows that ready_now also accepts an error type other
  // than IoError.
  auto op = base::Future<std::expected<int, Wrapped>>::pending();
  auto out = ready_now(std::move(op));
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error().io, not_ready());
}

TEST(Any, ForwardsEveryOperationToItsStorage) {
  memory::Memory memory = memory::Memory::make("scale.tvd");
  Any any(memory);
  EXPECT_EQ(any.name().text(), "scale.tvd");
  EXPECT_EQ(any.names(Entry(entries::LOCK)), "lock of scale.tvd");
  // The memory storage reports residency 0 and has no disk path.
  EXPECT_EQ(any.residency(), 0);
  EXPECT_EQ(any.disk_path(), std::nullopt);
  ASSERT_TRUE(ready_now(any.create_dir(Entry("revs"))));
  ASSERT_TRUE(ready_now(any.write(Entry("revs/a"), testing::bytes_of("xy"))));
  ASSERT_TRUE(ready_now(any.append(Entry("revs/a"), testing::bytes_of("z"))));
  // Truncating to 2 drops the "z" just appended, so the read below gives back "xy".
  ASSERT_TRUE(ready_now(any.truncate(Entry("revs/a"), 2)));
  EXPECT_EQ(ready_now(any.read(Entry("revs/a"))).value(), std::optional(Bytes{'x', 'y'}));
  EXPECT_EQ(ready_now(any.exists(Entry("revs/a"))), true);
  EXPECT_EQ(ready_now(any.list(Entry())), (std::vector<std::string>{"revs"}));
  ASSERT_TRUE(ready_now(any.remove(Entry("revs/a"))));
  // Renaming through Any changes the memory's own name, so Any acts on that storage itself.
  ASSERT_TRUE(ready_now(any.rename(*Name::make("other.tvd"))));
  EXPECT_EQ(memory.name().text(), "other.tvd");
  // Claiming writes the lock entry, and release removes it again.
  EXPECT_EQ(ready_now(any.claim(9)), IoResult<Claim>(claim::Ours{}));
  EXPECT_TRUE(memory.files().contains(Entry(entries::LOCK)));
  any.release();
  EXPECT_FALSE(memory.files().contains(Entry(entries::LOCK)));
  ASSERT_TRUE(ready_now(any.discard()));
  EXPECT_TRUE(memory.directories().empty());
  // The log lists only the write, append and truncate on revs/a and the lock file. create_dir,
  // remove, rename, release and discard leave no entry.
  EXPECT_EQ(memory.write_log(), (std::vector<Entry>{Entry("revs/a"), Entry("revs/a"), Entry("revs/a"), Entry("lock")}));
}

}  // namespace
}  // namespace tavrendol::store::storage
