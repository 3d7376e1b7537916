#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "doc/document.hpp"
#include "doc/json/document.hpp"
#include "doc/record_blocks.hpp"
#include "records_fixture.hpp"

namespace tavrendol::doc::testing {
namespace record_blocks_cases {

// Records of a small, a middling and a large kind, made past several full
// blocks: each keeps its place and value while the others are made, outlives
// the maker, and outlives the records it shared a block with.
template <class E>
void made_records_stay_put(void (*mark)(E&, std::size_t)) {
  const std::size_t count = 3 * RecordBlocks<E>::MOST + 7;
  std::vector<std::shared_ptr<const E>> made;
  std::vector<const E*> places;
  {
    RecordBlocks<E> blocks;
    for (std::size_t i = 0; i < count; ++i) {
      E record{};
      mark(record, i);
      made.push_back(i % 2 == 0 ? blocks.make(record) : (blocks.emplace(record), blocks.last()));
      places.push_back(made.back().get());
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    ASSERT_EQ(made[i].get(), places[i]);
    E want{};
    mark(want, i);
    ASSERT_EQ(*made[i], want) << i;
  }
  // Every record but a few let go, in a random order: the rest stay whole.
  std::mt19937 random(7);
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);
  for (std::size_t k = 0; k + 5 < count; ++k) made[order[k]].reset();
  for (std::size_t k = count - 5; k < count; ++k) {
    E want{};
    mark(want, order[k]);
    EXPECT_EQ(*made[order[k]], want);
  }
}

TEST(RecordBlocks, RecordsKeepTheirPlaceAndValueAndOutliveTheirBlockmates) {
  made_records_stay_put<RouteLabel>(+[](RouteLabel& l, std::size_t i) { l.owner = RouteId{static_cast<std::uint32_t>(i)}; });
  made_records_stay_put<Pin>(+[](Pin& p, std::size_t i) { p.name = "a pin named past short strings " + std::to_string(i); });
  made_records_stay_put<Block>(+[](Block& b, std::size_t i) { b.parent = BlockId{static_cast<std::uint32_t>(i)}; });
}

// A map of many records read from text, in order or not and with a key
// given twice, holds what inserting them one by one holds.
TEST(RecordBlocks, ManyRecordsReadAsInsertedOneByOne) {
  constexpr std::uint32_t PINS = 3000;
  for (const bool shuffled : {false, true}) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = 1; id <= PINS; ++id) ids.push_back(id);
    if (shuffled) std::shuffle(ids.begin(), ids.end(), std::mt19937(11));
    // The key given twice: the last value stays.
    ids.push_back(ids[PINS / 2]);
    std::string text = "{\"version\":3,\"pins\":{";
    Content want;
    for (std::size_t k = 0; k < ids.size(); ++k) {
      const std::string name = "n" + std::to_string(k);
      if (k > 0) text += ',';
      text += "\"p" + std::to_string(ids[k]) + "\":{\"name\":\"" + name + "\"}";
      want.pins.insert_or_assign(PinId{ids[k]}, shared(with<Pin>([&](Pin& p) { p.name = name; })));
    }
    text += "}}";
    auto read = json::read_document(text);
    ASSERT_TRUE(read.has_value()) << read.error().message;
    ASSERT_EQ(read->records<PinKind>().size(), PINS);
    // Records compared by value.
    EXPECT_TRUE(read->content() == want) << (shuffled ? "shuffled" : "in order");
  }
}

}  // namespace record_blocks_cases
}  // namespace tavrendol::doc::testing
