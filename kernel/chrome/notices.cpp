/*
 * Keeps the session's acknowledgeable notices and lists them for the panels, followed by a
 * read-only notice when the container gives a reason.
 */
#include "kernel/chrome/notices.hpp"

#include <fmt/format.h>

#include "kernel/chrome/storage.hpp"

namespace tavrendol::kernel::chrome {

void Notices::acknowledge(std::uint64_t index) {
  if (index >= texts.size()) return;
  // The bounds check comes first, so the index fits the iterator offset type.
  texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(index));
}

std::vector<Notice> notices(const Notices& session, const store::facade::Doc& history) {
  std::vector<Notice> out;
  out.reserve(session.texts.size() + 1);
  for (const std::string& text : session.texts) out.push_back(Notice{NoticeKind::Session, text});
  // Appended last, and only when a reason is returned.
  if (const store::container::ReadOnlyReason* why = read_only_reason(history))
    out.push_back(Notice{NoticeKind::ReadOnly, fmt::format("Read-only — {}", store::container::message(*why))});
  return out;
}

}  // namespace tavrendol::kernel::chrome
