/*
 * Builds a new container over a storage and carries its reads, writes and manifest appends either
 * to the storage or into an in-memory mirror. Creation checks that no manifest exists, makes the
 * two directories, writes the note and an empty manifest, claims the lock, then mirrors the tree
 * when the storage's residency is nonzero. Every storage call is polled once through ready_now.
 * Only the container holding the ownership flag releases the lock, on destruction or reassignment,
 * and only while its access is Held.
 */
#include "store/container/container.hpp"

#include "store/container/gitattributes.hpp"
#include "store/storage/ready_now.hpp"

namespace tavrendol::store::container {

using storage::Bytes;
using storage::Entry;
using storage::IoResult;
using storage::ready_now;

namespace {

// Views the text's characters as bytes without copying, so the text must outlive the span;
// append_row keeps its line alive until the append is done.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Reads the storage's tree into a mirror: the manifest, then every file of
// "revs" and "assets". The note and the lock are not mirrored.
std::expected<Held, CreateError> mirror_of(storage::Any& s) {
  Held held;
  auto take = [&](Entry entry) -> std::expected<void, CreateError> {
    IoResult<std::optional<Bytes>> bytes = ready_now(s.read(entry));
    if (!bytes) return std::unexpected(CreateError(std::move(bytes.error())));
    // An entry the storage reports as absent gets no key in the mirror, rather than an empty file.
    if (*bytes) held.files.insert_or_assign(std::move(entry), std::move(**bytes));
    return {};
  };
  if (auto r = take(Entry(storage::entries::MANIFEST)); !r) return std::unexpected(std::move(r.error()));
  for (std::string_view dir : {storage::entries::REVS, storage::entries::ASSETS}) {
    const Entry directory(dir);
    // A listing that fails is as good as an empty one.
    std::vector<std::string> names = ready_now(s.list(directory)).value_or(std::vector<std::string>{});
    for (const std::string& name : names)
      if (auto r = take(Entry::under(directory, name)); !r) return std::unexpected(std::move(r.error()));
  }
  return held;
}

std::expected<Container, CreateError> create(storage::Any& s, std::uint64_t since,
                                             auto make_container) {
  using std::unexpected;
  // Only the manifest is looked for; the directories are not checked before create_dir.
  IoResult<bool> exists = ready_now(s.exists(Entry(storage::entries::MANIFEST)));
  if (!exists) return unexpected(CreateError(std::move(exists.error())));
  if (*exists) return unexpected(CreateError(create_error::Exists{s.names(Entry())}));

  for (std::string_view dir : {storage::entries::ASSETS, storage::entries::REVS})
    if (IoResult<void> made = ready_now(s.create_dir(Entry(dir))); !made)
      return unexpected(CreateError(std::move(made.error())));
  if (IoResult<void> w = ready_now(s.write(Entry(storage::entries::GITATTRIBUTES), bytes_of(GITATTRIBUTES_NOTE))); !w)
    return unexpected(CreateError(std::move(w.error())));
  // The empty manifest is written after the other layout files, and its presence is what the check
  // above refuses to create over.
  if (IoResult<void> w = ready_now(s.write(Entry(storage::entries::MANIFEST), {})); !w)
    return unexpected(CreateError(std::move(w.error())));

  // A lock held elsewhere comes back as a claim, not an error, and only makes the access
  // read-only. An IoError here still fails the creation after the layout has been written.
  IoResult<storage::Claim> claim = ready_now(s.claim(since));
  if (!claim) return unexpected(CreateError(std::move(claim.error())));
  Access access = access_of(*claim);

  std::optional<Held> kept;
  // Any nonzero residency makes every later read and write go through the mirror built here; zero
  // sends them to the storage.
  if (s.residency() != 0) {
    auto mirror = mirror_of(s);
    if (!mirror) return unexpected(std::move(mirror.error()));
    kept = std::move(*mirror);
  }
  // The factory is passed in because create sits outside the class and cannot reach the private
  // constructor itself.
  return make_container(std::move(access), std::move(kept));
}

}  // namespace

base::Future<std::expected<Container, CreateError>> Container::creating(storage::Any storage, std::uint64_t since) {
  using Out = std::expected<Container, CreateError>;
  return base::Future<Out>([storage = std::move(storage), since]() mutable -> base::Poll<Out> {
    // Every step is one storage operation polled once: one that is pending
    // ends the creation with the WouldBlock error.
    return create(storage, since, [&storage](Access access, std::optional<Held> kept) {
      return Container(std::move(storage), std::move(access), std::move(kept));
    });
  });
}

// The moved-from container keeps a storage object but loses owns_, so its destructor releases
// nothing.
Container::Container(Container&& other) noexcept
    : storage_(std::move(other.storage_)),
      access_(std::move(other.access_)),
      kept_(std::move(other.kept_)),
      owns_(std::exchange(other.owns_, false)) {}

Container& Container::operator=(Container&& other) noexcept {
  if (this == &other) return *this;
  // This container's own lock is given up before the other's state replaces it. The self-check
  // keeps a container from releasing a lock it would then go on keeping.
  give_up_lock();
  storage_ = std::move(other.storage_);
  access_ = std::move(other.access_);
  kept_ = std::move(other.kept_);
  owns_ = std::exchange(other.owns_, false);
  return *this;
}

Container::~Container() { give_up_lock(); }

void Container::give_up_lock() noexcept {
  // A read-only container's claim belongs to another holder, so nothing is released for it.
  if (owns_ && is_held(access_)) storage_.release();
  owns_ = false;
}

IoResult<std::optional<Bytes>> Container::read(const Entry& entry) {
  if (kept_) {
    auto it = kept_->files.find(entry);
    if (it == kept_->files.end()) return std::optional<Bytes>();
    return std::optional<Bytes>(it->second);
  }
  return ready_now(storage_.read(entry));
}

IoResult<void> Container::write(const Entry& entry, std::span<const std::uint8_t> bytes) {
  if (kept_) {
    Bytes copy(bytes.begin(), bytes.end());
    // The mirrored file is replaced whole and the same bytes are queued as a Write; nothing
    // reaches the storage.
    kept_->files.insert_or_assign(entry, copy);
    kept_->queue.emplace_back(entry, op::Write{std::move(copy)});
    return {};
  }
  return ready_now(storage_.write(entry, bytes));
}

IoResult<void> Container::write(const Entry& entry, const storage::Fragments& fragments) {
  if (kept_) {
    // A mirror keeps plain bytes, so the fragments are joined and how they were divided is lost.
    const Bytes bytes = fragments.joined();
    return write(entry, std::span<const std::uint8_t>(bytes));
  }
  return ready_now(storage_.write_fragments(entry, fragments));
}

IoResult<std::optional<storage::Fragments>> Container::read_fragments(const Entry& entry) {
  if (kept_) {
    auto it = kept_->files.find(entry);
    if (it == kept_->files.end()) return std::optional<storage::Fragments>();
    return std::optional<storage::Fragments>(storage::Fragments(it->second));
  }
  return ready_now(storage_.read_fragments(entry));
}

std::expected<void, AppendError> Container::append_row(const manifest::Row& row) {
  // The refusal comes before any byte is touched, so a read-only container's manifest and queue
  // stay unchanged.
  if (!is_held(access_)) return std::expected<void, AppendError>(std::unexpect, NotHeld{});
  std::string line = row.canonical_bytes();
  line += '\n';
  auto bytes = bytes_of(line);
  const Entry manifest(storage::entries::MANIFEST);
  if (kept_) {
    // operator[] creates an empty manifest entry when the mirror has none, so the first append
    // starts the file.
    Bytes& file = kept_->files[manifest];
    file.insert(file.end(), bytes.begin(), bytes.end());
    kept_->queue.emplace_back(manifest, op::Append{Bytes(bytes.begin(), bytes.end())});
    return {};
  }
  if (IoResult<void> appended = ready_now(storage_.append(manifest, bytes)); !appended)
    return std::unexpected(AppendError(std::move(appended.error())));
  return {};
}

}  // namespace tavrendol::store::container
