#include <gtest/gtest.h>

#include <string>

#include "base/utf8.hpp"
#include "kernel/shell_text.hpp"

namespace tavrendol::kernel {
namespace shell_text_cases {

TEST(Repaired, ReplacesEachIllFormedSequenceOnce) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"Adder – µ", "Adder – µ"},
      {"a\xFF" "b", "a" + r + "b"},
      // A truncated sequence is one fault, not one per byte.
      {"a\xE2\x82" "b", "a" + r + "b"},
      {"end\xE2\x82", "end" + r},
      // Two stray continuation bytes are two faults.
      {"\x80\x80", r + r},
      // An overlong form and a surrogate are ill-formed from their first byte.
      {"\xC0\xAF", r + r},
      {"\xED\xA0\x80", r + r + r},
      {"ok\xF4\x90\x80\x80", "ok" + r + r + r + r},
  };
  for (const Case& c : cases) {
    const std::string got = repaired(c.in);
    EXPECT_EQ(got, c.out);
    EXPECT_TRUE(base::is_valid(got));
  }
}

}  // namespace
}  // namespace tavrendol::kernel
