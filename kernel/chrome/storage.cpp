/*
 * Works out from the document's store whether writes are refused, and turns that into the top
 * bar's storage state and the window title. `read_only_reason` is the only place that looks at the
 * container's access variant. `container_read_only` and both functions here build on it, so a
 * change to how refusal is detected reaches all of them.
 */
#include "kernel/chrome/storage.hpp"

#include <fmt/format.h>

namespace tavrendol::kernel::chrome {

const store::container::ReadOnlyReason* read_only_reason(const store::facade::Doc& history) noexcept {
  const store::handle::Store* store = history.store();
  if (store == nullptr) return nullptr;
  const auto* refused = std::get_if<store::container::access::ReadOnly>(&store->container().access());
  return refused == nullptr ? nullptr : &refused->why;
}

StorageState storage_state(const store::facade::Doc& history, bool viewing_old_revision) noexcept {
  // An old revision on view takes precedence: the state is Viewing even for a read-only or an
  // in-memory document.
  if (viewing_old_revision) return StorageState::Viewing;
  if (history.store() == nullptr) return StorageState::InMemory;
  return container_read_only(history) ? StorageState::ReadOnly : StorageState::Writable;
}

std::string window_title(const store::facade::Doc& history) {
  std::optional<std::string> name = history.container_name();
  if (!name) return fmt::format("{} [nothing persisted]", PRODUCT);
  if (container_read_only(history)) return fmt::format("{} - {} [read-only]", *name, PRODUCT);
  return fmt::format("{} - {}", *name, PRODUCT);
}

}  // namespace tavrendol::kernel::chrome
