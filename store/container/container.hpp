#pragma once
// The open container over a storage: the file tree that keeps one diagram's
// whole history. It creates the layout, claims the lock, decides whether this
// session may write, mirrors a storage that cannot be read directly, and
// offers the few reads and writes the rest of the store uses.
//
// Layout: ".gitattributes" (the note), "manifest.jsonl" (one row a line),
// "revs/" (a file per revision), "assets/" (a file per artwork payload) and
// "lock".

#include <cstdint>
#include <deque>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <variant>

#include "base/poll.hpp"
#include "doc/document.hpp"
#include "store/container/access.hpp"
#include "store/container/create_error.hpp"
#include "store/manifest/row.hpp"
#include "store/revs/rev_fault.hpp"
#include "store/revs/revision_file.hpp"
#include "store/storage/any.hpp"

namespace tavrendol::store::container {

// A storage operation the mirror has absorbed.
namespace op {
struct Write {
  storage::Bytes bytes;
  friend bool operator==(const Write&, const Write&) = default;
};
struct Append {
  storage::Bytes bytes;
  friend bool operator==(const Append&, const Append&) = default;
};
}  // namespace op
using Op = std::variant<op::Write, op::Append>;

// The mirror of a storage that the container may not read and write directly.
struct Held {
  std::map<storage::Entry, storage::Bytes> files;
  // Only grows: nothing here hands the queued operations to the storage.
  std::deque<std::pair<storage::Entry, Op>> queue;
};

// A row append refused because the container is not ours to write.
struct NotHeld {
  friend bool operator==(const NotHeld&, const NotHeld&) = default;
};
using AppendError = std::variant<NotHeld, storage::IoError>;

class Container {
 public:
  // Creates the layout over a storage that holds no manifest yet, claims the
  // lock at the wall time `since` and builds the mirror when the storage
  // asks for one. A lock held elsewhere makes the container read-only, not
  // the creation fail. Nothing done before a failing step is undone.
  static base::Future<std::expected<Container, CreateError>> creating(storage::Any storage, std::uint64_t since);

  Container(Container&& other) noexcept;
  Container& operator=(Container&& other) noexcept;
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;
  // Releases the lock when it is held.
  ~Container();

  // From the mirror when there is one (the storage is not consulted),
  // otherwise from the storage.
  storage::IoResult<std::optional<storage::Bytes>> read(const storage::Entry& entry);
  // Into the mirror and its queue when there is one (never failing),
  // otherwise to the storage. The access is not looked at: the store handle
  // writes only while it is held.
  storage::IoResult<void> write(const storage::Entry& entry, std::span<const std::uint8_t> bytes);
  // The same for bytes in fragments, which a storage written directly may keep
  // as they are.
  storage::IoResult<void> write(const storage::Entry& entry, const storage::Fragments& fragments);
  // As read, the bytes in the fragments they were written in where the storage
  // kept them.
  storage::IoResult<std::optional<storage::Fragments>> read_fragments(const storage::Entry& entry);
  // The row's canonical bytes and a line feed at the end of the manifest.
  std::expected<void, AppendError> append_row(const manifest::Row& row);
  // The document of the revision read back from its file under "revs", with
  // its artwork attached from "assets"; the first fault otherwise. A file
  // holding a text kept in `encodings` is not decoded (revs::read).
  std::expected<doc::Document, revs::RevFault> read_rev(std::uint64_t rev,
                                                        const revs::Encodings* encodings = nullptr);

  const Access& access() const noexcept { return access_; }
  // For the store handle, which parts from the container after a failed write.
  void set_access(Access access) { access_ = std::move(access); }

  storage::Any& storage() noexcept { return storage_; }
  const storage::Any& storage() const noexcept { return storage_; }
  const std::optional<Held>& kept() const noexcept { return kept_; }

 private:
  Container(storage::Any storage, Access access, std::optional<Held> kept)
      : storage_(std::move(storage)), access_(std::move(access)), kept_(std::move(kept)) {}

  void give_up_lock() noexcept;

  storage::Any storage_;
  Access access_;
  std::optional<Held> kept_;
  // False once moved from: only one container releases the lock.
  bool owns_ = true;
};

}  // namespace tavrendol::store::container
