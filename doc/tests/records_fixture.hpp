#pragma once
// Small builders for documents and commits in tests.

#include <memory>
#include <string>
#include <utility>

#include "doc/commit.hpp"
#include "doc/document.hpp"

namespace tavrendol::doc::testing {

// Tests elsewhere take these builders with `using namespace doc::testing`;
// the record and operation names the builders speak come with them.
using namespace tavrendol::doc;

template <class T>
std::shared_ptr<const T> shared(T record) {
  return std::make_shared<const T>(std::move(record));
}

// A record of type T with the fields that `set` changes; the rest default.
template <class T, class F>
T with(F&& set) {
  T record;
  set(record);
  return record;
}

inline Block block_in(std::uint32_t parent) {
  return with<Block>([&](Block& b) { b.parent = BlockId{parent}; });
}
inline Pin pin_on(std::uint32_t owner) {
  return with<Pin>([&](Pin& p) { p.owner = BlockId{owner}; });
}
inline Route wire(std::uint32_t owner, std::uint32_t from, std::uint32_t to) {
  return with<Route>([&](Route& r) {
    r.owner = BlockId{owner};
    r.from = PinId{from};
    r.to = PinId{to};
  });
}

inline Asset svg_asset(std::string text) { return Asset::svg(Bytes(text.begin(), text.end())); }

// Operations, one helper per crud case.
template <class Op>
OpCodes created(std::uint32_t id, typename Op::Record record) {
  return Op{Id<typename Op::Kind>{id}, Create<typename Op::Record>{std::move(record)}};
}
template <class Op>
OpCodes updated(std::uint32_t id, typename Op::RecordUpdate update) {
  return Op{Id<typename Op::Kind>{id}, Update<typename Op::RecordUpdate>{std::move(update)}};
}
template <class Op>
OpCodes deleted(std::uint32_t id) {
  return Op{Id<typename Op::Kind>{id}, Delete{}};
}
inline OpCodes set_name(std::string name) { return DocumentUpdate{document_update::SetName{std::move(name)}}; }
inline OpCodes set_top(std::uint32_t top) { return DocumentUpdate{document_update::SetTop{BlockId{top}}}; }
inline OpCodes add_asset(const Asset& asset) { return AssetOp{asset.hash(), asset}; }

inline Commit commit_of(std::vector<OpCodes> ops) { return Commit{"test", std::move(ops)}; }

}  // namespace tavrendol::doc::testing
