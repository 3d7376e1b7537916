#pragma once
// A diagram at one revision: an immutable value. Records are shared between
// document values by reference count, and each kind's map is persistent: a new
// value shares every map node it does not change, so folding k operations
// copies O(k log n) nodes and a record only when an operation changes it.
// Copies of one value share its content outright: copying a document costs
// nothing.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "doc/asset.hpp"
#include "doc/block_model.hpp"
#include "doc/commit.hpp"
#include "doc/fold_error.hpp"
#include "doc/hash.hpp"
#include "doc/id.hpp"
#include "doc/kind.hpp"
#include "doc/persistent_map.hpp"
#include "doc/rev.hpp"

namespace tavrendol::doc {

// The format version of every document this system makes.
inline constexpr std::uint32_t VERSION = 3;

// Records of one kind by identifier, ascending (b9 before b10).
template <class K, class T>
using RecordMap = PersistentMap<Id<K>, std::shared_ptr<const T>>;

using BlockMap = RecordMap<BlockKind, Block>;
using PinMap = RecordMap<PinKind, Pin>;
using RouteMap = RecordMap<RouteKind, Route>;
using RouteLabelMap = RecordMap<RouteLabelKind, RouteLabel>;
using TextMap = RecordMap<TextKind, Text>;
using AreaMap = RecordMap<AreaKind, Area>;
using ImageMap = RecordMap<ImageKind, Image>;
// Payloads by digest, in digest byte order.
using AssetMap = PersistentMap<AssetHash, Asset, 16>;

// How many wire ends sit at each pin that has any (a wire from a pin to
// itself counts twice there).
using PinEnds = PersistentMap<PinId, std::uint32_t>;

// The diagram's name and its top block, whose inside is the outermost scope.
struct TitleBlock {
  std::string name;
  BlockId top;  // 0 = none
  friend bool operator==(const TitleBlock&, const TitleBlock&) = default;
};

// What a document stores.
struct Content {
  TitleBlock title_block;
  BlockMap blocks;
  PinMap pins;
  RouteMap routes;
  RouteLabelMap route_labels;
  TextMap texts;
  AreaMap areas;
  ImageMap images;
  AssetMap assets;
  std::uint32_t version = VERSION;

  // The map of kind K.
  template <class K>
  kind::Map<K>& records() noexcept;
  template <class K>
  const kind::Map<K>& records() const noexcept {
    return const_cast<Content&>(*this).records<K>();
  }

  // Compares records by value, not by pointer, in the cost of what differs
  // where the two share their maps' nodes.
  friend bool operator==(const Content& a, const Content& b);
};

// Every wire end of the content, counted by pin.
PinEnds count_pin_ends(const Content& content);
// Brings `ends`, counted for `before`, to `after`, where the wires named in
// `routes` (identifiers in any order, repeats allowed) are the only ones that
// may differ.
void carry_pin_ends(PinEnds& ends, const Content& before, const Content& after, std::span<const std::uint32_t> routes);

namespace detail {
// The record maps of Content in kind order.
inline constexpr auto CONTENT_MAPS = std::tuple{&Content::blocks,       &Content::pins,  &Content::routes,
                                                &Content::route_labels, &Content::texts, &Content::areas,
                                                &Content::images};
}  // namespace detail

template <class K>
kind::Map<K>& Content::records() noexcept {
  return this->*std::get<K::index>(detail::CONTENT_MAPS);
}

class Document;

// How a folded document came about: the document it was folded from (its
// stamp and content) and the identifiers that the commit's operations named,
// per kind, in operation order. Derived views (the document index) use it to
// change only what the commit touched.
struct Lineage {
  DocStamp from;
  std::shared_ptr<const Content> before;
  std::array<std::vector<std::uint32_t>, KIND_COUNT> touched;
  // Per kind, whether every operation on it created a record: then none of
  // its touched identifiers named a record before the commit.
  std::array<bool, KIND_COUNT> created_only{};
};

class Document {
 public:
  // The document of empty content: revision 0, an all-zero allocator, a fresh
  // stamp.
  Document();

  // Takes the content over unchanged, unvalidated, at revision 0 with a fresh
  // stamp and an allocator that covers the highest identifier of each kind.
  explicit Document(Content content);

  // A document that continues a history: the content of `from` (shared, not
  // copied) at the given revision and allocator under a fresh stamp
  // (restoring an undo or redo step, reading a revision back).
  static Document restored(const Document& from, Rev rev, Allocator allocator);
  // The same for content that replaces `held` (a revision read back to
  // become the head again): the value holds `from`'s content, but every
  // record it holds alike with `held` is `held`'s record, maps alike
  // throughout are `held`'s maps, and its lineage is from `held`, naming
  // the records that differ. Derived views then follow it from `held`'s.
  static Document restored_over(const Document& from, const Document& held, Rev rev, Allocator allocator);

  const Content& content() const noexcept { return *content_; }
  Rev rev() const noexcept { return rev_; }
  DocStamp stamp() const noexcept { return stamp_; }
  const Allocator& allocator() const noexcept { return allocator_; }
  // Null unless this value (or the value it copies) was made by folding.
  const Lineage* lineage() const noexcept { return lineage_.get(); }
  // Whether the value holds what the one its lineage comes from held: every
  // record named there alike on both sides, the title block too, and no
  // payload added. In the cost of what the lineage names, not of the
  // document. False without a lineage.
  bool changed_nothing() const;
  // The wire ends at each pin, counted by a fold onto a document without
  // wires or by the first fold that deleted pins; later folds and restores
  // over this value carry the count along by the wires they change, so that
  // deleting a pin does not walk every wire. Null until then.
  const PinEnds* pin_ends() const noexcept { return pin_ends_.get(); }

  const std::string& name() const noexcept { return content_->title_block.name; }
  BlockId top() const noexcept { return content_->title_block.top; }
  std::uint32_t version() const noexcept { return content_->version; }

  const BlockMap& blocks() const noexcept { return content_->blocks; }
  const PinMap& pins() const noexcept { return content_->pins; }
  const RouteMap& routes() const noexcept { return content_->routes; }
  const RouteLabelMap& route_labels() const noexcept { return content_->route_labels; }
  const TextMap& texts() const noexcept { return content_->texts; }
  const AreaMap& areas() const noexcept { return content_->areas; }
  const ImageMap& images() const noexcept { return content_->images; }
  const AssetMap& assets() const noexcept { return content_->assets; }
  // The map of kind K, as blocks() … images() answer it.
  template <class K>
  const kind::Map<K>& records() const noexcept {
    return content_->records<K>();
  }

  // Lookups answer null when the identifier names no record. The pointers
  // live as long as this document value (or a copy) does.
  const Block* block(BlockId id) const noexcept;
  const Pin* pin(PinId id) const noexcept;
  const Route* route(RouteId id) const noexcept;
  const RouteLabel* route_label(RouteLabelId id) const noexcept;
  const Text* text(TextId id) const noexcept;
  const Area* area(AreaId id) const noexcept;
  const Image* image(ImageId id) const noexcept;
  const Asset* asset(const AssetHash& digest) const noexcept;
  // The record of any kind, as the lookups above.
  template <class K>
  const kind::Record<K>* record(Id<K> id) const noexcept {
    const auto* found = content_->records<K>().get(id);
    return found == nullptr ? nullptr : found->get();
  }

  // A copy without payloads, same stamp: what the store writes into revision
  // files, keeping the payloads as files of their own.
  Document without_assets() const;

  // The digests the records name, each once, in digest order: every non-zero
  // block icon digest and every image digest (an all-zero one included).
  std::vector<AssetHash> referenced_assets() const;

  // Inserts every asset that the records name (referenced_assets, in digest
  // order) and the asset map lacks, each as `fetch(digest)` gives it: an
  // std::expected<Asset, E> of the caller's choosing. The first fault ends it
  // and is returned; digests after it are not fetched, assets inserted before
  // it stay. The stamp stays: the store attaches assets to a document it has
  // just read, before anyone else holds it.
  template <class Fetch>
  auto attach_assets(Fetch&& fetch)
      -> std::expected<void, typename std::invoke_result_t<Fetch&, const AssetHash&>::error_type> {
    return attach_assets(referenced_assets(), std::forward<Fetch>(fetch));
  }
  // The same, with what referenced_assets answers already at hand.
  template <class Fetch>
  auto attach_assets(std::span<const AssetHash> referenced, Fetch&& fetch)
      -> std::expected<void, typename std::invoke_result_t<Fetch&, const AssetHash&>::error_type> {
    // The content is shared with copies of this document: the first insert
    // copies it (its maps, not its records), later ones go into that copy.
    std::shared_ptr<Content> changed;
    for (const AssetHash& digest : referenced) {
      if (content_->assets.contains(digest)) continue;
      auto fetched = fetch(digest);
      if (!fetched) {
        if (changed) content_ = std::move(changed);
        return std::unexpected(std::move(fetched.error()));
      }
      if (!changed) changed = std::make_shared<Content>(*content_);
      changed->assets.emplace(digest, std::move(*fetched));
    }
    if (changed) content_ = std::move(changed);
    return {};
  }

  // The commit that, folded onto an empty document, rebuilds this one's name,
  // top, records and assets; none when it would be empty.
  std::optional<Commit> creating_commit(std::string label) const;

  // Folds a commit: the next document, or the first thing wrong with the
  // commit. Neither this document nor the commit changes.
  std::expected<Document, FoldError> try_apply(const Commit& commit) const;
  // The same for operations not yet sealed into a commit, so that a
  // prediction folds a gesture's operations without copying them.
  std::expected<Document, FoldError> try_apply(std::span<const OpCodes> ops) const;
  // The same fold, where a record the commit creates equal to the one
  // `alike` holds under its identifier is shared with `alike` instead of
  // copied: opening a document folds its creating commit (creating_commit)
  // without a second copy of every record. The outcome is the plain fold's.
  std::expected<Document, FoldError> try_apply(const Commit& commit, const Document& alike) const;

 private:
  std::expected<Document, FoldError> try_apply(std::span<const OpCodes> ops, const Content* alike) const;
  Document(Content content, Rev rev, DocStamp stamp, Allocator allocator);
  Document(std::shared_ptr<const Content> content, Rev rev, DocStamp stamp, Allocator allocator);

  std::shared_ptr<const Content> content_;
  std::shared_ptr<const Lineage> lineage_;
  std::shared_ptr<const PinEnds> pin_ends_;
  Rev rev_;
  DocStamp stamp_;
  Allocator allocator_;
};

}  // namespace tavrendol::doc
