#pragma once
// Where the document on view is kept and whether it may be written: the
// rules behind the window title, the top bar's storage state, the read-only
// notice and the session's read-only test. A container-backed document is
// read-only while its store no longer holds write access; an in-memory
// document is never read-only by its storage, it only persists nothing.

#include <cstdint>
#include <string>

#include "store/container/access.hpp"
#include "store/facade/doc.hpp"

namespace tavrendol::kernel::chrome {

// The product name in every window title.
inline constexpr std::string_view PRODUCT = "TavRendol";

// The top bar's storage state. There is no state 3.
enum class StorageState : std::uint8_t {
  Viewing = 0,   // an old revision is on view
  ReadOnly = 1,  // the container refuses writes
  Writable = 2,  // the container takes writes
  InMemory = 4,  // nothing is persisted
};

// Why the container refuses writes; null for a writable container and for
// an in-memory document.
const store::container::ReadOnlyReason* read_only_reason(const store::facade::Doc& history) noexcept;

// The container refuses writes (false for an in-memory document).
inline bool container_read_only(const store::facade::Doc& history) noexcept { return read_only_reason(history) != nullptr; }

// The session authors nothing: the container refuses writes, or an old
// revision is on view.
inline bool read_only(const store::facade::Doc& history, bool viewing_old_revision) noexcept {
  return viewing_old_revision || container_read_only(history);
}

// Nothing the session does is written: no container, or a read-only one.
inline bool not_writing(const store::facade::Doc& history) noexcept {
  return history.store() == nullptr || container_read_only(history);
}

StorageState storage_state(const store::facade::Doc& history, bool viewing_old_revision) noexcept;

// "TavRendol [nothing persisted]", "a.tvd - TavRendol" or
// "a.tvd - TavRendol [read-only]". An old revision on view leaves the title
// as it is: only the container decides.
std::string window_title(const store::facade::Doc& history);

}  // namespace tavrendol::kernel::chrome
