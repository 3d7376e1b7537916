/*
 * Every override passes its call straight to the one backend it owns and moves by-value arguments
 * such as entries and names into it, so Any adds no behaviour of its own. Ownership is exclusive:
 * the unique_ptr makes Any move-only, and the backend lives exactly as long as the Any that holds
 * it.
 */
#pragma once
// Any owns one storage of any backend behind the Storage interface, so that
// the store is written once, over Any.

#include <concepts>
#include <memory>

#include "store/storage/storage.hpp"

namespace tavrendol::store::storage {

class Any final : public Storage {
 public:
  // Excluding Any from S keeps an Any from being wrapped inside another one. The backend is moved
  // onto the heap, so S must be movable.
  template <class S>
    requires std::derived_from<S, Storage> && (!std::same_as<S, Any>)
  explicit Any(S storage) : inner_(std::make_unique<S>(std::move(storage))) {}
  // Takes a backend whose concrete type is known only at run time, already held behind a pointer
  // to Storage.
  explicit Any(std::unique_ptr<Storage> storage) : inner_(std::move(storage)) {}

  Any(Any&&) noexcept = default;
  Any& operator=(Any&&) noexcept = default;

  Name name() const override { return inner_->name(); }
  std::string names(const Entry& entry) const override { return inner_->names(entry); }
  std::uint8_t residency() const override { return inner_->residency(); }
  std::optional<std::filesystem::path> disk_path() const override { return inner_->disk_path(); }
  // Entries are passed by value and moved on, so forwarding makes no extra copy of the path text.
  Op<std::optional<Bytes>> read(Entry entry) override { return inner_->read(std::move(entry)); }
  Op<bool> exists(Entry entry) override { return inner_->exists(std::move(entry)); }
  Op<void> write(Entry entry, std::span<const std::uint8_t> bytes) override {
    return inner_->write(std::move(entry), bytes);
  }
  Op<void> write_fragments(Entry entry, Fragments fragments) override { return inner_->write_fragments(std::move(entry), std::move(fragments)); }
  Op<std::optional<Fragments>> read_fragments(Entry entry) override { return inner_->read_fragments(std::move(entry)); }
  Op<void> append(Entry entry, std::span<const std::uint8_t> bytes) override {
    return inner_->append(std::move(entry), bytes);
  }
  Op<void> truncate(Entry entry, std::uint64_t length) override { return inner_->truncate(std::move(entry), length); }
  Op<std::vector<std::string>> list(Entry dir) override { return inner_->list(std::move(dir)); }
  Op<void> remove(Entry entry) override { return inner_->remove(std::move(entry)); }
  Op<void> create_dir(Entry entry) override { return inner_->create_dir(std::move(entry)); }
  Op<void> rename(Name name) override { return inner_->rename(std::move(name)); }
  Op<void> discard() override { return inner_->discard(); }
  Op<Claim> claim(std::uint64_t since) override { return inner_->claim(since); }
  // Declared noexcept, so an exception thrown by the backend's release() would end the program
  // rather than reach the caller.
  void release() noexcept override { inner_->release(); }

  // The backend itself, for callers that know which one it is.
  Storage& inner() noexcept { return *inner_; }
  const Storage& inner() const noexcept { return *inner_; }

 private:
  // The only owner of the backend; every forwarded call reaches this one object.
  std::unique_ptr<Storage> inner_;
};

}  // namespace tavrendol::store::storage
