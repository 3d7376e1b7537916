#pragma once
// The file-tree interface of one container. The store never touches files
// itself: the manifest, the revision files, the artwork and the lock all go
// through a Storage. The asynchronous operations hand back a poll-once future;
// the store drives each with ready_now, once.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/poll.hpp"
#include "store/storage/claim.hpp"
#include "store/storage/entry.hpp"
#include "store/storage/io_error.hpp"
#include "store/storage/name.hpp"
#include "store/storage/fragments.hpp"

namespace tavrendol::store::storage {

// An asynchronous storage operation.
template <class T>
using Op = base::Future<IoResult<T>>;

// The sixteen operations, in their slot order, and two more that carry
// bytes in fragments, which a storage may leave to the sixteen. An operation
// keeps what it needs of the storage alive by itself, but it borrows the
// byte spans it is given: they must outlive the operation (ready_now
// consumes it at once).
class Storage {
 public:
  virtual ~Storage() = default;

  // Immediate.
  virtual Name name() const = 0;
  // Where the entry lives, for messages.
  virtual std::string names(const Entry& entry) const = 0;
  // Zero: the container may read and write this storage directly. Non-zero:
  // the container keeps its own mirror of it.
  virtual std::uint8_t residency() const = 0;
  virtual std::optional<std::filesystem::path> disk_path() const = 0;

  // Asynchronous.
  // The entry's bytes, or none when it does not exist.
  virtual Op<std::optional<Bytes>> read(Entry entry) = 0;
  virtual Op<bool> exists(Entry entry) = 0;
  // Creates or replaces the entry's bytes.
  virtual Op<void> write(Entry entry, std::span<const std::uint8_t> bytes) = 0;
  // Adds the bytes at the end, creating the entry when missing.
  virtual Op<void> append(Entry entry, std::span<const std::uint8_t> bytes) = 0;
  virtual Op<void> truncate(Entry entry, std::uint64_t length) = 0;
  // The names directly inside the directory.
  virtual Op<std::vector<std::string>> list(Entry dir) = 0;
  virtual Op<void> remove(Entry entry) = 0;
  virtual Op<void> create_dir(Entry entry) = 0;
  // The container takes the new name.
  virtual Op<void> rename(Name name) = 0;
  // Drops all contents.
  virtual Op<void> discard() = 0;
  // Claims the container's lock at the given wall time (ms since the epoch).
  virtual Op<Claim> claim(std::uint64_t since) = 0;

  // Immediate and infallible: a backend that cannot release logs it.
  virtual void release() noexcept = 0;

  // As write, for bytes held in fragments, which the operation keeps alive. A
  // storage that can hold the fragments as they are shares them; any other
  // writes them joined, as write does.
  virtual Op<void> write_fragments(Entry entry, Fragments fragments) {
    auto bytes = std::make_shared<const Bytes>(fragments.joined());
    auto written = std::make_shared<Op<void>>(write(std::move(entry), *bytes));
    return Op<void>([bytes, written] { return written->poll(); });
  }
  // As read, the bytes in the fragments they were written in where the storage
  // kept them; any other storage answers with one fragment.
  virtual Op<std::optional<Fragments>> read_fragments(Entry entry) {
    using Read = IoResult<std::optional<Fragments>>;
    auto read_op = std::make_shared<Op<std::optional<Bytes>>>(read(std::move(entry)));
    return Op<std::optional<Fragments>>([read_op]() -> base::Poll<Read> {
      auto polled = read_op->poll();
      if (polled.is_pending()) return base::Poll<Read>::pending();
      auto bytes = std::move(polled).value();
      if (!bytes) return Read(std::unexpected(bytes.error()));
      if (!*bytes) return Read(std::nullopt);
      return Read(Fragments(std::move(**bytes)));
    });
  }
};

}  // namespace tavrendol::store::storage
