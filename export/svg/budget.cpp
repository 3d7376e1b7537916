#include "export/svg/budget.hpp"

#include <cstdint>
#include <limits>
#include <string>

#include "base/sat.hpp"
#include "doc/json/document.hpp"
#include "doc/kind.hpp"

namespace tavrendol::export_::svg {

namespace {

// The records written at a time: a few hundred kilobytes of text at most
// for records without long texts.
constexpr std::size_t SLICE = 1024;

}  // namespace

std::size_t input_bytes(const doc::Document& document) {
  std::string out;
  doc::json::write_opening(out, document);
  std::size_t bytes = out.size() + doc::json::DOCUMENT_CLOSING.size();
  doc::kind::for_each_kind([&]<class K>() {
    const doc::kind::Map<K>& map = document.records<K>();
    if (map.empty()) return;
    out.clear();
    doc::json::write_map_opening<K>(out);
    bytes = base::sat_add(bytes, out.size() + doc::json::MAP_CLOSING.size());
    // Each slice runs from one record up to the first of the next.
    std::uint32_t from = map.begin()->first.value;
    bool after_others = false;
    auto write_to = [&](std::uint64_t to) {
      out.clear();
      doc::json::write_entries<K>(out, map, from, to, after_others);
      bytes = base::sat_add(bytes, out.size());
      after_others = true;
    };
    std::size_t counted = 0;
    for (auto it = map.begin(); it != map.end(); ++it) {
      if (++counted % SLICE != 0) continue;
      write_to(it->first.value);
      from = it->first.value;
    }
    write_to(std::uint64_t{std::numeric_limits<std::uint32_t>::max()} + 1);
  });
  for (const auto& [digest, asset] : document.assets()) bytes = base::sat_add(bytes, asset.payload().size());
  return bytes;
}

std::size_t ByteBudget::of(std::size_t input) const noexcept {
  // Qualified in full: `base` is also the member.
  const std::size_t budget = tavrendol::base::sat_add(base, tavrendol::base::sat_mul(input, per_input_byte));
  return budget < most ? budget : most;
}

}  // namespace tavrendol::export_::svg
