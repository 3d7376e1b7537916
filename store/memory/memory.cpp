#include "store/memory/memory.hpp"

#include <fmt/format.h>

#include "store/lock/claim.hpp"

namespace tavrendol::store::storage {

namespace memory {

std::optional<std::string_view> within(std::string_view dir, std::string_view path) noexcept {
  std::string_view rest = path;
  if (!dir.empty()) {
    if (path.size() <= dir.size() || !path.starts_with(dir) || path[dir.size()] != '/') return std::nullopt;
    rest = path.substr(dir.size() + 1);
  }
  if (rest.find('/') != std::string_view::npos) return std::nullopt;
  return rest;
}

namespace {
IoResult<void> wrote_one(Held& h, const Entry& entry) {
  if (h.refused && *h.refused == entry)
    return std::unexpected(
        IoError(ErrorKind::PermissionDenied, fmt::format("{} is an entry this map refuses to write", entry.text())));
  h.write_log.push_back(entry);
  return {};
}
}  // namespace

}  // namespace memory

Memory Memory::with(std::string_view name, std::uint8_t residency, bool delay) {
  auto held = std::make_shared<memory::Held>();
  std::optional<Name> valid = Name::make(name);
  held->name = valid ? valid->text() : std::string(name);
  held->residency = residency;
  held->delay = delay;
  return Memory(std::move(held));
}

template <class T, class F>
Op<T> Memory::op(F work) const {
  return Op<T>([held = held_, wait = memory::Wait{}, work = std::move(work)]() mutable -> base::Poll<IoResult<T>> {
    if (held->delay && !wait.ready()) return base::Poll<IoResult<T>>::pending();
    return base::Poll<IoResult<T>>(work(*held));
  });
}

IoResult<void> Memory::wrote_one(const Entry& entry) { return memory::wrote_one(*held_, entry); }

Name Memory::name() const { return Name(held_->name); }

std::string Memory::names(const Entry& entry) const { return fmt::format("{} of {}", entry.text(), held_->name); }

Op<std::optional<Bytes>> Memory::read(Entry entry) {
  return op<std::optional<Bytes>>([entry = std::move(entry)](memory::Held& h) -> IoResult<std::optional<Bytes>> {
    ++h.reads;
    auto it = h.files.find(entry);
    if (it == h.files.end()) return std::optional<Bytes>();
    return std::optional<Bytes>(it->second);
  });
}

Op<bool> Memory::exists(Entry entry) {
  return op<bool>([entry = std::move(entry)](memory::Held& h) -> IoResult<bool> {
    ++h.reads;
    return h.files.contains(entry);
  });
}

Op<void> Memory::write(Entry entry, std::span<const std::uint8_t> bytes) {
  return op<void>([entry = std::move(entry), bytes](memory::Held& h) mutable -> IoResult<void> {
    if (auto refused = memory::wrote_one(h, entry); !refused) return refused;
    h.files.insert_or_assign(std::move(entry), Bytes(bytes.begin(), bytes.end()));
    return {};
  });
}

Op<void> Memory::append(Entry entry, std::span<const std::uint8_t> bytes) {
  return op<void>([entry = std::move(entry), bytes](memory::Held& h) mutable -> IoResult<void> {
    if (auto refused = memory::wrote_one(h, entry); !refused) return refused;
    Bytes& file = h.files[std::move(entry)];
    file.insert(file.end(), bytes.begin(), bytes.end());
    return {};
  });
}

Op<void> Memory::truncate(Entry entry, std::uint64_t length) {
  return op<void>([entry = std::move(entry), length](memory::Held& h) -> IoResult<void> {
    if (auto refused = memory::wrote_one(h, entry); !refused) return refused;
    auto it = h.files.find(entry);
    if (it != h.files.end() && it->second.size() >= length) it->second.resize(static_cast<std::size_t>(length));
    return {};
  });
}

Op<std::vector<std::string>> Memory::list(Entry dir) {
  return op<std::vector<std::string>>([dir = std::move(dir)](memory::Held& h) -> IoResult<std::vector<std::string>> {
    ++h.reads;
    std::vector<std::string> names;
    for (const Entry& d : h.directories)
      if (auto n = memory::within(dir.text(), d.text())) names.emplace_back(*n);
    for (const auto& [f, bytes] : h.files)
      if (auto n = memory::within(dir.text(), f.text())) names.emplace_back(*n);
    return names;
  });
}

Op<void> Memory::remove(Entry entry) {
  return op<void>([entry = std::move(entry)](memory::Held& h) -> IoResult<void> {
    if (h.files.erase(entry) > 0) return {};
    if (h.directories.erase(entry) > 0) return {};
    return std::unexpected(IoError(ErrorKind::NotFound));
  });
}

Op<void> Memory::create_dir(Entry entry) {
  return op<void>([entry = std::move(entry)](memory::Held& h) mutable -> IoResult<void> {
    if (!entry.empty()) h.directories.insert(std::move(entry));
    return {};
  });
}

Op<void> Memory::rename(Name name) {
  return op<void>([name = std::move(name)](memory::Held& h) -> IoResult<void> {
    h.name = name.text();
    return {};
  });
}

Op<void> Memory::discard() {
  return op<void>([](memory::Held& h) -> IoResult<void> {
    h.files.clear();
    h.directories.clear();
    return {};
  });
}

Op<Claim> Memory::claim(std::uint64_t since) {
  // The lock-file claim reads and writes through a handle of this storage
  // while it runs, so the handle and the claim live together at a fixed place.
  struct State {
    Memory self;
    std::uint64_t view;  // the claiming view (self is a copy, a view of its own)
    memory::Wait wait;
    std::optional<Op<Claim>> by_lock_file;
  };
  auto state = std::make_unique<State>(State{*this, view_, {}, std::nullopt});
  return Op<Claim>([state = std::move(state), since]() mutable -> base::Poll<IoResult<Claim>> {
    memory::Held& h = *state->self.held_;
    if (!state->by_lock_file) {
      if (h.delay && !state->wait.ready()) return base::Poll<IoResult<Claim>>::pending();
      switch (h.claim_state) {
        case memory::ClaimState::Free:
          h.claim_state = memory::ClaimState::Claimed;
          h.holder = state->view;
          return IoResult<Claim>(claim::Ours{});
        case memory::ClaimState::Claimed:
          return IoResult<Claim>(claim::ByAnotherView{});
        case memory::ClaimState::LockFile:
          state->by_lock_file.emplace(lock::claim_probing(state->self, since, lock::process_gone));
          break;
      }
    }
    return state->by_lock_file->poll();
  });
}

void Memory::release() noexcept {
  if (held_->claim_state == memory::ClaimState::LockFile) {
    lock::release(*this);
    return;
  }
  // Only the view that holds the claim gives it up.
  if (held_->claim_state == memory::ClaimState::Claimed && held_->holder == view_)
    held_->claim_state = memory::ClaimState::Free;
}

}  // namespace tavrendol::store::storage
