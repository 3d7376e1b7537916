#pragma once
// Small helpers shared by the store's tests.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "store/container/container.hpp"
#include "store/memory/memory.hpp"
#include "store/storage/ready_now.hpp"

namespace tavrendol::store::testing {

inline std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string text_of(const storage::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline storage::Bytes bytes(std::string_view text) { return storage::Bytes(text.begin(), text.end()); }

// The file's bytes as text, or none.
inline std::optional<std::string> file(const memory::Memory& m, std::string_view entry) {
  auto it = m.files().find(storage::Entry(entry));
  if (it == m.files().end()) return std::nullopt;
  return text_of(it->second);
}

// A new container on the storage, created at `since`.
inline std::expected<container::Container, container::CreateError> create_container(const memory::Memory& m,
                                                                                   std::uint64_t since = 1000) {
  return storage::ready_now(container::Container::creating(storage::Any(m), since));
}

// Polls until the operation finishes: for setting up a storage whose
// operations are delayed, which the store itself never does.
template <class T>
T drive(base::Future<T> op) {
  for (;;) {
    auto p = op.poll();
    if (p.is_ready()) return std::move(p).value();
  }
}

// Everything a Memory shows, to check that an operation changed nothing.
struct MemoryView {
  std::map<storage::Entry, storage::Bytes> files;
  std::set<storage::Entry> directories;
  std::vector<storage::Entry> write_log;
  std::uint64_t reads;
  std::string name;
  memory::ClaimState claim_state;
  friend bool operator==(const MemoryView&, const MemoryView&) = default;
};

inline MemoryView view_of(const memory::Memory& m) {
  return {m.files(), m.directories(), m.write_log(), m.reads(), m.name().text(), m.claim_state()};
}

}  // namespace tavrendol::store::testing
