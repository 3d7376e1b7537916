#include "base/upper_case.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrendol::base {
namespace upper_case_cases {

struct Case {
  const char* text;
  const char* upper_first;
};

TEST(UpperCase, FirstCharacterTakesItsFullMappingRestUnchanged) {
  const Case cases[] = {
      {"", ""},
      {"delete 2 blocks", "Delete 2 blocks"},
      {"Delete", "Delete"},
      {"ßeta", "SSeta"},             // one character becomes two
      {"ŉx", "ʼNx"},                 // two characters, the first not a letter's upper form
      {"\u0390a", "\u0399\u0308\u0301a"},  // three characters
      {"éa", "Éa"},
      {"ǆa", "Ǆa"},                  // upper case, not title case
      {"ﬀ ab", "FF ab"},             // a ligature splits
      {"1 item", "1 item"},          // no mapping
      {"aß", "Aß"},                  // only the first character changes
      {"ẞ", "ẞ"},                    // already upper case
      {"\xFF" "abc", "\xFF" "abc"},  // an invalid first byte is kept
      {"𐐨x", "𐐀x"},                 // outside the basic plane
  };
  for (const Case& c : cases) EXPECT_EQ(first_to_upper(c.text), c.upper_first) << c.text;
}

std::u32string mapped(char32_t ch) {
  const Mapping m = of(ch);
  return std::u32string(m.begin(), m.end());
}

TEST(UpperCase, MappingOfSingleCharacters) {
  EXPECT_EQ(mapped(U'a'), U"A");
  EXPECT_EQ(mapped(U'ß'), U"SS");
  EXPECT_EQ(mapped(U'1'), U"1");
  EXPECT_EQ(mapped(U'\u0390'), U"\u0399\u0308\u0301");
  // Language-dependent mappings (Turkish dotless i) are not applied.
  EXPECT_EQ(mapped(U'i'), U"I");
}

}  // namespace
}  // namespace tavrendol::base
