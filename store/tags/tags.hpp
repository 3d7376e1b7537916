#pragma once
// The tags users put on revisions, held for the session. The manifest records
// every tag and untag as a row, but nothing reads them back: a new session
// starts without tags.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrendol::store::tags {

class Tags {
 public:
  // The revision's tags in byte order, or an empty list. Valid until the
  // next change of that revision's tags.
  std::span<const std::string> of(std::uint64_t rev) const noexcept;

  // Trims Unicode white space from both ends; a text that trims to nothing,
  // or that is not valid UTF-8, is ignored. A tag already there stays once.
  void add(std::uint64_t rev, std::string_view text);
  // Trims the same way; removing a tag that is not there does nothing. A
  // revision whose last tag goes has no entry left.
  void remove(std::uint64_t rev, std::string_view text);
  void apply(std::uint64_t rev, std::string_view text, bool remove);

  // Every tagged revision, ascending, with its sorted, non-empty list.
  const std::map<std::uint64_t, std::vector<std::string>>& all() const noexcept { return by_rev_; }

  friend bool operator==(const Tags&, const Tags&) = default;

 private:
  std::map<std::uint64_t, std::vector<std::string>> by_rev_;
};

}  // namespace tavrendol::store::tags
