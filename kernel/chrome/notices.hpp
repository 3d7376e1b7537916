#pragma once
// The notices the panels show: the session's own, which the user can
// acknowledge, then a standing one while the container refuses writes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/facade/doc.hpp"

namespace tavrendol::kernel::chrome {

enum class NoticeKind : std::uint8_t {
  Session = 0,   // can be acknowledged
  ReadOnly = 1,  // stands while the container refuses writes
};

struct Notice {
  NoticeKind kind = NoticeKind::Session;
  std::string text;
  friend bool operator==(const Notice&, const Notice&) = default;
};

// The session's notices, oldest first.
struct Notices {
  std::vector<std::string> texts;

  void push(std::string text) { texts.push_back(std::move(text)); }
  // Removes the notice at `index`, the rest keeping their order; an index at
  // or past the end changes nothing (the shell may answer a stale list).
  void acknowledge(std::uint64_t index);

  friend bool operator==(const Notices&, const Notices&) = default;
};

// The session's notices, then "Read-only — {reason}" while the container
// refuses writes.
std::vector<Notice> notices(const Notices& session, const store::facade::Doc& history);

}  // namespace tavrendol::kernel::chrome
