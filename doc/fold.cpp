// Folding a commit onto a document: the only way a diagram changes, and the
// only place where references between records are validated.

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

#include "base/blake3.hpp"
#include "base/overloaded.hpp"
#include "doc/document.hpp"

namespace tavrendol::doc::document {

namespace {

using namespace opcode;
using fe = FoldError;

// Per kind: its map in the content and its identifier error.
template <class K>
struct Kind;

template <>
struct Kind<id::BlockKind> {
  static BlockMap& map(Content& c) { return c.blocks; }
  static FoldError invalid(id::BlockId id) { return {fold_error::InvalidBlockId{id}}; }
};
template <>
struct Kind<id::PinKind> {
  static PinMap& map(Content& c) { return c.pins; }
  static FoldError invalid(id::PinId id) { return {fold_error::InvalidPinId{id}}; }
};
template <>
struct Kind<id::RouteKind> {
  static RouteMap& map(Content& c) { return c.routes; }
  static FoldError invalid(id::RouteId id) { return {fold_error::InvalidRouteId{id}}; }
};
template <>
struct Kind<id::RouteLabelKind> {
  static RouteLabelMap& map(Content& c) { return c.route_labels; }
  static FoldError invalid(id::RouteLabelId id) { return {fold_error::InvalidRouteLabelId{id}}; }
};
template <>
struct Kind<id::TextKind> {
  static TextMap& map(Content& c) { return c.texts; }
  static FoldError invalid(id::TextId id) { return {fold_error::InvalidTextId{id}}; }
};
template <>
struct Kind<id::AreaKind> {
  static AreaMap& map(Content& c) { return c.areas; }
  static FoldError invalid(id::AreaId id) { return {fold_error::InvalidAreaId{id}}; }
};
template <>
struct Kind<id::ImageKind> {
  static ImageMap& map(Content& c) { return c.images; }
  static FoldError invalid(id::ImageId id) { return {fold_error::InvalidImageId{id}}; }
};

using Failure = std::optional<FoldError>;

class Folder {
 public:
  Folder(Content& content, Allocator& allocator) : c_(content), allocator_(allocator) {}

  // Applies every operation in order; the first failure ends the fold.
  Failure apply_all(const std::vector<OpCodes>& ops) {
    entries_.reserve(ops.size());
    for (const OpCodes& op : ops) {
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

  // A commit that deletes a pin must also delete every route that ends at it.
  Failure check_dangling_wires() {
    if (deleted_pins_.empty()) return std::nullopt;
    std::ranges::sort(deleted_pins_);
    auto deleted = [&](id::PinId p) { return std::ranges::binary_search(deleted_pins_, p); };
    for (const auto& [rid, route] : c_.routes) {
      if (deleted(route->from)) return fe{fold_error::InvalidRouteFrom{rid, route->from}};
      if (deleted(route->to)) return fe{fold_error::InvalidRouteTo{rid, route->to}};
    }
    return std::nullopt;
  }

  // Validates what each operation names, as it stands after the whole first
  // pass. Records that were deleted again, and records no operation names,
  // are not tested.
  Failure check_all(const std::vector<OpCodes>& ops) {
    for (std::size_t i = 0; i < ops.size(); ++i) {
      Failure f = std::visit(base::Overloaded{
                                 [&](const DocumentUpdate&) { return check_top(); },
                                 [&](const AssetOp& a) { return check_asset(a); },
                                 [&](const auto& r) { return check_record(r, entries_[i]); },
                             },
                             ops[i]);
      if (f) return f;
    }
    return std::nullopt;
  }

 private:
  Failure apply_document(const DocumentUpdate& update) {
    entries_.push_back(nullptr);
    std::visit(base::Overloaded{
                   [&](const document_update::SetName& u) { c_.title_block.name = u.name; },
                   [&](const document_update::SetTop& u) { c_.title_block.top = u.top; },
               },
               update);
    return std::nullopt;
  }

  Failure apply_asset(const AssetOp& op) {
    entries_.push_back(nullptr);
    // An existing payload under the digest stays in place.
    c_.assets.try_emplace(op.hash, op.asset);
    return std::nullopt;
  }

  template <class K, class E, class U>
  Failure apply_record(const RecordOp<K, E, U>& op) {
    // The counter covers the identifier before anything is tested, for every
    // kind of operation.
    allocator_.cover(op.id);
    auto& map = Kind<K>::map(c_);
    switch (op.crud.index()) {
      case 0: {
        const E& record = std::get<Create<E>>(op.crud).record;
        // Creations mostly come in ascending order (a creating commit, a
        // paste); appending at the end then costs no search.
        if (map.empty() || map.rbegin()->first < op.id) {
          auto it = map.emplace_hint(map.end(), op.id, std::make_shared<const E>(record));
          entries_.push_back(&*it);
          return std::nullopt;
        }
        auto [it, inserted] = map.try_emplace(op.id);
        if (!inserted) return Kind<K>::invalid(op.id);
        it->second = std::make_shared<const E>(record);
        entries_.push_back(&*it);
        return std::nullopt;
      }
      case 1: {
        auto it = map.find(op.id);
        if (it == map.end()) return Kind<K>::invalid(op.id);
        // Copy on write: the record may be shared with other documents.
        auto copy = std::make_shared<E>(*it->second);
        block_model::apply(*copy, std::get<Update<U>>(op.crud).update);
        it->second = std::move(copy);
        entries_.push_back(&*it);
        return std::nullopt;
      }
      default: {
        auto it = map.find(op.id);
        if (it == map.end()) return Kind<K>::invalid(op.id);
        map.erase(it);
        entries_.push_back(nullptr);
        deleted_kinds_[K::index] = true;
        if constexpr (std::is_same_v<K, id::PinKind>) deleted_pins_.push_back(op.id);
        return std::nullopt;
      }
    }
  }

  // The second pass reads a document that no longer changes, so a block
  // found once stays found; records of one owner mostly come together.
  bool is_block(id::BlockId b) {
    if (!known_block_.is_none() && b == known_block_) return true;
    if (!c_.blocks.contains(b)) return false;
    known_block_ = b;
    return true;
  }
  bool is_pin(id::PinId p) const { return c_.pins.contains(p); }
  // Zero means none: no owner or parent is the outermost level.
  bool owner_ok(id::BlockId b) { return b.is_none() || is_block(b); }

  Failure check_top() {
    if (!top_checked_) {
      id::BlockId top = c_.title_block.top;
      if (!owner_ok(top)) top_failure_ = fe{fold_error::InvalidTop{top}};
      top_checked_ = true;
    }
    return top_failure_;
  }

  // Kept out of line: hashing dominates it, and inlined into the visit g++ 12
  // warns falsely about the bytes of the error variant that no case uses.
  [[gnu::noinline]] Failure check_asset(const AssetOp& op) {
    // The operation's own payload is checked, not the one the document keeps.
    auto payload = op.asset.payload();
    const base::Blake3Digest digest = base::blake3(payload);
    if (digest != op.hash.bytes) return fe{fold_error::AssetHashMismatch{op.hash}};
    if (payload.size() > ASSET_LIMIT) return fe{fold_error::AssetTooLarge{op.hash, payload.size()}};
    return std::nullopt;
  }

  template <class K, class E, class U>
  Failure check_record(const RecordOp<K, E, U>& op, const void* entry) {
    using Entry = typename RecordMap<K, E>::value_type;
    // Map entries stay where they are until erased: without deletions of
    // the kind, the entry that the first pass reached is the record's.
    if (deleted_kinds_[K::index]) {
      auto& map = Kind<K>::map(c_);
      auto it = map.find(op.id);
      if (it == map.end()) return std::nullopt;
      entry = &*it;
    }
    if (entry == nullptr) return std::nullopt;  // a deletion
    return check(op.id, *static_cast<const Entry*>(entry)->second);
  }

  Failure check(id::BlockId id, const Block& block) {
    if (!owner_ok(block.parent)) return fe{fold_error::InvalidBlockParent{id, block.parent}};
    return check_ancestry(id, block);
  }

  // Walks up the parent links from the block. Meeting a block twice is a
  // cycle; reaching no parent, a missing block or a block already known to
  // lead out ends the walk. Every block of a walk that ends well leads out
  // too, so each block is walked through once per fold.
  Failure check_ancestry(id::BlockId start, const Block& block) {
    // Marks are only ever made for blocks of the document, so with room for
    // all of them the map never rehashes and the remembered path stays valid.
    if (marks_.empty()) marks_.reserve(c_.blocks.size());
    ++walk_;
    path_.clear();
    id::BlockId cur = start;
    const Block* rec = &block;
    for (;;) {
      auto [mark, fresh] = marks_.try_emplace(cur.value, walk_);
      if (!fresh) {
        if (mark->second == LEADS_OUT) break;
        if (mark->second == walk_) return fe{fold_error::BlockCycle{start}};
        mark->second = walk_;
      }
      path_.push_back(mark);
      id::BlockId parent = rec->parent;
      if (parent.is_none()) break;
      auto up = c_.blocks.find(parent);
      if (up == c_.blocks.end()) break;
      cur = parent;
      rec = up->second.get();
    }
    for (auto m : path_) m->second = LEADS_OUT;
    return std::nullopt;
  }

  Failure check(id::PinId id, const Pin& pin) {
    if (!owner_ok(pin.owner)) return fe{fold_error::InvalidPinOwner{id, pin.owner}};
    return std::nullopt;
  }

  // Route ends must name pins: 0 is no exemption.
  Failure check(id::RouteId id, const Route& route) {
    if (!owner_ok(route.owner)) return fe{fold_error::InvalidRouteOwner{id, route.owner}};
    if (!is_pin(route.from)) return fe{fold_error::InvalidRouteFrom{id, route.from}};
    if (!is_pin(route.to)) return fe{fold_error::InvalidRouteTo{id, route.to}};
    return std::nullopt;
  }

  // A label must sit on a route: 0 is no exemption.
  Failure check(id::RouteLabelId id, const RouteLabel& label) {
    if (!c_.routes.contains(label.owner)) return fe{fold_error::InvalidRouteLabelOwner{id, label.owner}};
    return std::nullopt;
  }

  Failure check(id::TextId id, const Text& text) {
    if (!owner_ok(text.owner)) return fe{fold_error::InvalidTextOwner{id, text.owner}};
    return std::nullopt;
  }

  Failure check(id::AreaId id, const Area& area) {
    if (!owner_ok(area.owner)) return fe{fold_error::InvalidAreaOwner{id, area.owner}};
    return std::nullopt;
  }

  Failure check(id::ImageId id, const Image& image) {
    if (!owner_ok(image.owner)) return fe{fold_error::InvalidImageOwner{id, image.owner}};
    return std::nullopt;
  }

  static constexpr std::uint32_t LEADS_OUT = 0;

  Content& c_;
  Allocator& allocator_;
  // Per operation, in the first pass: the map entry of the record it
  // created or updated, null otherwise.
  std::vector<const void*> entries_;
  std::array<bool, id::KIND_COUNT> deleted_kinds_{};
  std::vector<id::PinId> deleted_pins_;
  id::BlockId known_block_;  // 0: nothing known yet
  bool top_checked_ = false;
  Failure top_failure_;
  // Per block: LEADS_OUT, or the number of the walk that is visiting it.
  std::unordered_map<std::uint32_t, std::uint32_t> marks_;
  std::vector<std::unordered_map<std::uint32_t, std::uint32_t>::iterator> path_;
  std::uint32_t walk_ = LEADS_OUT;
};

}  // namespace

std::expected<Document, FoldError> Document::try_apply(const Commit& commit) const {
  // The stamp is taken whether or not the fold succeeds.
  const DocStamp stamp = DocStamp::next();
  auto content = std::make_shared<Content>(*content_);
  Allocator allocator = allocator_;
  Folder folder(*content, allocator);
  if (Failure f = folder.apply_all(commit.ops)) return std::unexpected(std::move(*f));
  if (Failure f = folder.check_dangling_wires()) return std::unexpected(std::move(*f));
  if (Failure f = folder.check_all(commit.ops)) return std::unexpected(std::move(*f));
  return Document(std::move(content), Rev(rev_.value + 1), stamp, allocator);
}

}  // namespace tavrendol::doc::document
