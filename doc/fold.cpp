// Folding a commit onto a document: the only way a diagram changes, the
// only place where references between records are validated, and where what
// a commit leaves is held to what reading reads (readable.hpp): the
// document's extent, UTF-8 strings, nonzero widths and known cases.

#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/blake3.hpp"
#include "base/overloaded.hpp"
#include "doc/document.hpp"
#include "doc/readable.hpp"
#include "doc/record_blocks.hpp"

namespace tavrendol::doc {

namespace {

using fe = FoldError;

using Failure = std::optional<FoldError>;

// The record an operation made (created or updated), typed by kind; none for
// deletions and for document and asset operations.
template <class Kinds>
struct MadeOf;
template <class... K>
struct MadeOf<std::tuple<K...>> {
  using type = std::variant<std::monostate, const kind::Record<K>*...>;
};
using Made = MadeOf<kind::All>::type;

// A mark per block, by block number. A fold names a few blocks as a rule:
// their marks sit in place and are searched in turn, and only when many are
// marked do they move to a hash map.
class Marks {
 public:
  // The block's mark, made `mark` when it had none, and whether it was made
  // (as std::unordered_map::try_emplace answers). The mark stays where it is
  // until the next block is marked.
  std::pair<std::uint32_t*, bool> try_emplace(std::uint32_t block, std::uint32_t mark) {
    if (spilled_.empty()) {
      for (std::size_t i = 0; i < count_; ++i)
        if (near_[i].first == block) return {&near_[i].second, false};
      if (count_ < near_.size()) {
        near_[count_] = {block, mark};
        return {&near_[count_++].second, true};
      }
      spilled_.reserve(2 * near_.size());
      spilled_.insert(near_.begin(), near_.end());
    }
    auto [at, made] = spilled_.try_emplace(block, mark);
    return {&at->second, made};
  }
  std::uint32_t& operator[](std::uint32_t block) { return *try_emplace(block, 0).first; }

 private:
  std::array<std::pair<std::uint32_t, std::uint32_t>, 16> near_{};
  std::size_t count_ = 0;
  std::unordered_map<std::uint32_t, std::uint32_t> spilled_;
};

class Folder {
 public:
  // `alike`, when given, holds records that creations may share instead of
  // copying: the document a creating commit was taken from.
  Folder(Content& content, Allocator& allocator, Lineage& lineage, const Content* alike = nullptr)
      : c_(content), allocator_(allocator), lineage_(lineage), alike_(alike) {}

  // Applies every operation in order; the first failure ends the fold.
  Failure apply_all(std::span<const OpCodes> ops) {
    made_.reserve(ops.size());
    for (std::size_t i = 0; i < ops.size();) {
      if (const std::size_t run = created_run(ops, i); run > 0) {
        i += run;
        continue;
      }
      const OpCodes& op = ops[i++];
      Failure f = std::visit(base::Overloaded{
                                 [&](const DocumentUpdate& u) { return apply_document(u); },
                                 [&](const AssetOp& a) { return apply_asset(a); },
                                 [&](const auto& r) { return apply_record(r); },
                             },
                             op);
      if (f) return f;
    }
    return std::nullopt;
  }

  bool deletes_pins() const noexcept { return !deleted_pins_.empty(); }

  // A commit that deletes a pin must also delete every route that ends at
  // it. With the wire ends counted for the folded content, the routes are
  // walked only when a deleted pin still has some, to name the first.
  Failure check_dangling_wires(const PinEnds* ends) {
    if (deleted_pins_.empty()) return std::nullopt;
    if (ends != nullptr && std::ranges::none_of(deleted_pins_, [&](PinId p) { return ends->contains(p); })) {
      return std::nullopt;
    }
    std::ranges::sort(deleted_pins_);
    auto deleted = [&](PinId p) { return std::ranges::binary_search(deleted_pins_, p); };
    for (const auto& [rid, route] : c_.routes) {
      if (deleted(route->from)) return fe{fold_error::InvalidRouteFrom{rid, route->from}};
      if (deleted(route->to)) return fe{fold_error::InvalidRouteTo{rid, route->to}};
    }
    return std::nullopt;
  }

  // Validates what each operation names, as it stands after the whole first
  // pass. Records that were deleted again, and records no operation names,
  // are not tested.
  Failure check_all(std::span<const OpCodes> ops) {
    for (std::size_t i = 0; i < ops.size(); ++i) {
      Failure f = std::visit(base::Overloaded{
                                 [&](const DocumentUpdate&) { return check_document(); },
                                 [&](const AssetOp& a) { return check_asset(a); },
                                 [&](const auto& r) { return check_record(r, made_[i]); },
                             },
                             ops[i]);
      if (f) return f;
    }
    return std::nullopt;
  }

  // Marks in the lineage the kinds whose operations all created records.
  void note_created_only() {
    for (std::size_t k = 0; k < KIND_COUNT; ++k) lineage_.created_only[k] = !revisited_[k];
  }

 private:
  Failure apply_document(const DocumentUpdate& update) {
    made_.emplace_back();
    std::visit(base::Overloaded{
                   [&](const document_update::SetName& u) { c_.title_block.name = u.name; },
                   [&](const document_update::SetTop& u) { c_.title_block.top = u.top; },
               },
               update);
    return std::nullopt;
  }

  Failure apply_asset(const AssetOp& op) {
    made_.emplace_back();
    // An existing payload under the digest stays in place.
    c_.assets.try_emplace(op.hash, op.asset);
    return std::nullopt;
  }

  // The operations from `at` on that create records of one kind into a map
  // still empty, their identifiers ascending, applied in one go: the map is
  // built bottom up from them instead of searched and split once a record,
  // and the records share their allocations.
  // None of them can fail, so the outcome is the one applying each in turn
  // gives. Answers how many were applied; 0 leaves the operation at `at` to
  // the ordinary path.
  std::size_t created_run(std::span<const OpCodes> ops, std::size_t at) {
    return std::visit(base::Overloaded{
                          [](const DocumentUpdate&) -> std::size_t { return 0; },
                          [](const AssetOp&) -> std::size_t { return 0; },
                          [&](const auto& r) { return created_run(ops, at, r); },
                      },
                      ops[at]);
  }

  template <class K, class E, class U>
  std::size_t created_run(std::span<const OpCodes> ops, std::size_t at, const RecordOp<K, E, U>& first) {
    using Op = RecordOp<K, E, U>;
    auto& map = c_.records<K>();
    auto creates = [](const Op& op) { return std::holds_alternative<Create<E>>(op.crud); };
    if (!map.empty() || first.id.is_none() || !creates(first)) return 0;
    std::size_t end = at + 1;
    for (Id<K> last = first.id; end < ops.size(); ++end) {
      const Op* op = std::get_if<Op>(&ops[end]);
      if (op == nullptr || !(last < op->id) || !creates(*op)) break;
      last = op->id;
    }
    // A lone creation costs no more the ordinary way.
    if (end - at < 2) return 0;
    std::vector<std::uint32_t>& touched = lineage_.touched[K::index];
    touched.reserve(touched.size() + (end - at));
    for (std::size_t i = at; i < end; ++i) {
      const Op& op = std::get<Op>(ops[i]);
      allocator_.cover(op.id);
      touched.push_back(op.id.value);
    }
    const kind::Map<K>* same = alike_ != nullptr ? &alike_->records<K>() : nullptr;
    // A run that creates exactly the records `alike` holds takes its map
    // whole, nodes and all.
    if (same != nullptr && same->size() == end - at && holds_run<Op>(*same, ops.subspan(at, end - at))) {
      map = *same;
      for (const auto& [id, record] : map) made_.emplace_back(record.get());
      return end - at;
    }
    std::vector<std::pair<Id<K>, std::shared_ptr<const E>>> entries;
    entries.reserve(end - at);
    RecordBlocks<E> blocks;
    // The run ascends, so the records it may share are met in one walk.
    auto cursor = same != nullptr ? same->lower_bound(first.id) : typename kind::Map<K>::const_iterator{};
    for (std::size_t i = at; i < end; ++i) {
      const Op& op = std::get<Op>(ops[i]);
      const E& created = std::get<Create<E>>(op.crud).record;
      std::shared_ptr<const E> record;
      if (same != nullptr) {
        while (cursor != same->end() && cursor->first < op.id) ++cursor;
        if (cursor != same->end() && cursor->first == op.id && *cursor->second == created) record = cursor->second;
      }
      if (!record) record = blocks.make(created);
      made_.emplace_back(record.get());
      entries.emplace_back(op.id, std::move(record));
    }
    map.assign_sorted(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    return end - at;
  }

  // Whether the creations of `run`, one per entry of `map` and in its order,
  // create exactly its records.
  template <class Op, class Map>
  static bool holds_run(const Map& map, std::span<const OpCodes> run) {
    using E = typename Op::Record;
    auto it = map.begin();
    for (const OpCodes& code : run) {
      const Op& op = std::get<Op>(code);
      if (it == map.end() || !(it->first == op.id) || !(*it->second == std::get<Create<E>>(op.crud).record)) {
        return false;
      }
      ++it;
    }
    return it == map.end();
  }

  template <class K, class E, class U>
  Failure apply_record(const RecordOp<K, E, U>& op) {
    // The counter covers the identifier before anything is tested, for every
    // kind of operation.
    allocator_.cover(op.id);
    // The zero identifier means none: no record is ever kept under it,
    // whatever the operation.
    if (op.id.is_none()) return kind::invalid(op.id);
    lineage_.touched[K::index].push_back(op.id.value);
    auto& map = c_.records<K>();
    return std::visit(base::Overloaded{
                          [&](const Create<E>& create) -> Failure {
                            std::shared_ptr<const E> record = alike(op.id, create.record);
                            if (!record) record = std::make_shared<const E>(create.record);
                            const E* made = record.get();
                            if (!map.try_emplace(op.id, std::move(record))) return kind::invalid(op.id);
                            made_.emplace_back(made);
                            return std::nullopt;
                          },
                          [&](const Update<U>& update) -> Failure {
                            std::shared_ptr<const E>* slot = map.edit(op.id);
                            if (slot == nullptr) return kind::invalid(op.id);
                            // Copy on write: the record may be shared with other documents.
                            auto copy = std::make_shared<E>(**slot);
                            doc::apply(*copy, update.update);
                            made_.emplace_back(static_cast<const E*>(copy.get()));
                            *slot = std::move(copy);
                            revisited_[K::index] = true;
                            return std::nullopt;
                          },
                          [&](const Delete&) -> Failure {
                            if (map.erase(op.id) == 0) return kind::invalid(op.id);
                            made_.emplace_back();
                            revisited_[K::index] = true;
                            if constexpr (std::is_same_v<K, PinKind>) deleted_pins_.push_back(op.id);
                            return std::nullopt;
                          },
                      },
                      op.crud);
  }

  // The second pass reads a document that no longer changes, so a block
  // found once stays found; records of one owner mostly come together.
  bool is_block(BlockId b) {
    if (!known_block_.is_none() && b == known_block_) return true;
    if (!c_.blocks.contains(b)) return false;
    known_block_ = b;
    return true;
  }
  bool is_pin(PinId p) const { return c_.pins.contains(p); }
  // Zero means none: no owner or parent is the outermost level.
  bool owner_ok(BlockId b) { return b.is_none() || is_block(b); }

  // The top, then the name, as the whole first pass left them.
  Failure check_document() {
    if (!document_checked_) {
      BlockId top = c_.title_block.top;
      if (!owner_ok(top)) {
        document_failure_ = fe{fold_error::InvalidTop{top}};
      } else if (std::optional<Unreadable> bad = unreadable_name(c_.title_block.name)) {
        document_failure_ = fe{fold_error::UnreadableValue{DocumentRef{}, *std::move(bad)}};
      }
      document_checked_ = true;
    }
    return document_failure_;
  }

  // Kept out of line: hashing dominates it, and inlined into the visit g++ 12
  // warns falsely about the bytes of the error variant that no case uses.
  [[gnu::noinline]] Failure check_asset(const AssetOp& op) {
    // The operation's own payload is checked, not the one the document keeps.
    auto payload = op.asset.payload();
    const base::Blake3Digest digest = base::blake3(payload);
    if (digest != op.hash.bytes) return fe{fold_error::AssetHashMismatch{op.hash}};
    if (payload.size() > ASSET_LIMIT) return fe{fold_error::AssetTooLarge{op.hash, payload.size()}};
    // Filed under a kind the store knows no file for, it would come back as
    // another kind.
    if (std::optional<Unreadable> bad = unreadable_asset(op.asset)) {
      return fe{fold_error::UnreadableValue{op.hash, *std::move(bad)}};
    }
    return std::nullopt;
  }

  template <class K, class E, class U>
  Failure check_record(const RecordOp<K, E, U>& op, const Made& made) {
    // A kind that the commit only created, or on which it made one
    // operation: each operation's record is the one it made, if any.
    // Otherwise a later update may have replaced it, or a deletion removed
    // it: look it up.
    if (!revisited_[K::index] || lineage_.touched[K::index].size() == 1) {
      const E* const* mine = std::get_if<const E*>(&made);
      return mine != nullptr ? check_made(op.id, **mine) : std::nullopt;
    }
    const auto* record = c_.records<K>().get(op.id);
    if (record == nullptr) return std::nullopt;  // deleted again
    return check_made(op.id, **record);
  }

  // The record's references, then its values: a record that reading would
  // refuse would make a document whose text never reads back.
  template <class K, class E>
  Failure check_made(Id<K> id, const E& record) {
    if (Failure f = check(id, record)) return f;
    std::optional<Refused> refused = first_refused(record);
    if (!refused) return std::nullopt;
    if (OutOfExtent* out = std::get_if<OutOfExtent>(&*refused)) {
      return fe{fold_error::RecordOutOfExtent{EntityRef{id}, *out}};
    }
    return fe{fold_error::UnreadableValue{EntityRef{id}, std::get<Unreadable>(*std::move(refused))}};
  }

  // The parent's record, looked up once, both shows that the parent exists
  // and is the first step of the walk up.
  Failure check(BlockId id, const Block& block) {
    const Block* parent = nullptr;
    if (!block.parent.is_none()) {
      const auto* found = c_.blocks.get(block.parent);
      if (found == nullptr) return fe{fold_error::InvalidBlockParent{id, block.parent}};
      known_block_ = block.parent;
      parent = found->get();
    }
    return check_ancestry(id, block, parent);
  }

  // Walks up the parent links from the block. Meeting a block twice is a
  // cycle; reaching no parent, a missing block or a block already known to
  // lead out ends the walk. Every block of a walk that ends well leads out
  // too, so each block is walked through once per fold, and a fold visits
  // only the ancestors of the blocks it names. `parent` is the record of the
  // block's parent, found already (null for none).
  Failure check_ancestry(BlockId start, const Block& block, const Block* parent) {
    ++walk_;
    path_.clear();
    BlockId cur = start;
    const Block* rec = &block;
    const Block* up = parent;
    for (bool first = true;; first = false) {
      auto [mark, fresh] = marks_.try_emplace(cur.value, walk_);
      if (!fresh) {
        if (*mark == LEADS_OUT) break;
        if (*mark == walk_) return fe{fold_error::BlockCycle{start}};
        *mark = walk_;
      }
      path_.push_back(cur.value);
      if (rec->parent.is_none()) break;
      if (!first) {
        const auto* found = c_.blocks.get(rec->parent);
        up = found == nullptr ? nullptr : found->get();
      }
      if (up == nullptr) break;
      cur = rec->parent;
      rec = up;
    }
    for (std::uint32_t b : path_) marks_[b] = LEADS_OUT;
    return std::nullopt;
  }

  Failure check(PinId id, const Pin& pin) {
    if (!owner_ok(pin.owner)) return fe{fold_error::InvalidPinOwner{id, pin.owner}};
    return std::nullopt;
  }

  // Route ends must name pins: 0 is no exemption.
  Failure check(RouteId id, const Route& route) {
    if (!owner_ok(route.owner)) return fe{fold_error::InvalidRouteOwner{id, route.owner}};
    if (!is_pin(route.from)) return fe{fold_error::InvalidRouteFrom{id, route.from}};
    if (!is_pin(route.to)) return fe{fold_error::InvalidRouteTo{id, route.to}};
    return std::nullopt;
  }

  // A label must sit on a route: 0 is no exemption.
  Failure check(RouteLabelId id, const RouteLabel& label) {
    if (!c_.routes.contains(label.owner)) return fe{fold_error::InvalidRouteLabelOwner{id, label.owner}};
    return std::nullopt;
  }

  Failure check(TextId id, const Text& text) {
    if (!owner_ok(text.owner)) return fe{fold_error::InvalidTextOwner{id, text.owner}};
    return std::nullopt;
  }

  Failure check(AreaId id, const Area& area) {
    if (!owner_ok(area.owner)) return fe{fold_error::InvalidAreaOwner{id, area.owner}};
    return std::nullopt;
  }

  Failure check(ImageId id, const Image& image) {
    if (!owner_ok(image.owner)) return fe{fold_error::InvalidImageOwner{id, image.owner}};
    return std::nullopt;
  }

  static constexpr std::uint32_t LEADS_OUT = 0;

  // The record `alike_` holds under `id` when it equals `created`; null
  // otherwise.
  template <class K, class E>
  std::shared_ptr<const E> alike(Id<K> id, const E& created) const {
    if (alike_ == nullptr) return nullptr;
    const std::shared_ptr<const E>* held = alike_->records<K>().get(id);
    return held != nullptr && **held == created ? *held : nullptr;
  }

  Content& c_;
  Allocator& allocator_;
  Lineage& lineage_;
  const Content* alike_;
  // Per operation, in the first pass.
  std::vector<Made> made_;
  // Per kind: whether an operation updated or deleted a record of it.
  std::array<bool, KIND_COUNT> revisited_{};
  std::vector<PinId> deleted_pins_;
  BlockId known_block_;  // 0: nothing known yet
  bool document_checked_ = false;
  Failure document_failure_;
  // Per block: LEADS_OUT, or the number of the walk that is visiting it.
  Marks marks_;
  std::vector<std::uint32_t> path_;
  std::uint32_t walk_ = LEADS_OUT;
};

}  // namespace

std::expected<Document, FoldError> Document::try_apply(const Commit& commit) const { return try_apply(commit.ops); }

std::expected<Document, FoldError> Document::try_apply(std::span<const OpCodes> ops) const {
  return try_apply(ops, nullptr);
}

std::expected<Document, FoldError> Document::try_apply(const Commit& commit, const Document& alike) const {
  return try_apply(commit.ops, alike.content_.get());
}

std::expected<Document, FoldError> Document::try_apply(std::span<const OpCodes> ops, const Content* alike) const {
  // The stamp is taken whether or not the fold succeeds.
  const DocStamp stamp = DocStamp::next();
  // The maps are persistent: this copy shares every node, and the
  // operations copy only the paths they change.
  auto content = std::make_shared<Content>(*content_);
  Allocator allocator = allocator_;
  auto lineage = std::make_shared<Lineage>(Lineage{stamp_, content_, {}});
  Folder folder(*content, allocator, *lineage, alike);
  if (Failure f = folder.apply_all(ops)) return std::unexpected(std::move(*f));
  // The wire ends by pin, counted once a commit deletes pins and carried
  // along by the wires each later commit names; a commit that names no wire
  // keeps the count as it was. A document without wires has its count
  // without walking anything: a history folded from the empty document
  // carries it from its first commit, so that its first pin delete does not
  // walk every wire of the diagram in the frame of the edit.
  std::shared_ptr<const PinEnds> ends = pin_ends_;
  if (!ends && content_->routes.empty()) ends = std::make_shared<const PinEnds>();
  const std::vector<std::uint32_t>& wires = lineage->touched[RouteKind::index];
  if ((ends && !wires.empty()) || (!ends && folder.deletes_pins())) {
    PinEnds carried = ends ? *ends : count_pin_ends(*content_);
    carry_pin_ends(carried, *content_, *content, wires);
    ends = std::make_shared<const PinEnds>(std::move(carried));
  }
  if (Failure f = folder.check_dangling_wires(ends.get())) return std::unexpected(std::move(*f));
  if (Failure f = folder.check_all(ops)) return std::unexpected(std::move(*f));
  folder.note_created_only();
  Document next(std::move(content), Rev(rev_.value + 1), stamp, allocator);
  next.lineage_ = std::move(lineage);
  next.pin_ends_ = std::move(ends);
  return next;
}

}  // namespace tavrendol::doc
