#pragma once
// Numbers as SVG attribute values: a 32-bit float in the fewest decimal digits
// that read back to the same float, always positional (no exponent), whole
// numbers without a decimal point. NaN is "NaN", the infinities "inf" and
// "-inf", negative zero "-0". Written straight into the caller's text, so an
// export formats millions of coordinates without a string per number.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/float_memo.hpp"
#include "geom/pos2.hpp"

namespace tavrendol::export_::svg {

// The longest text append_number writes: a sign, 39 integral digits of the
// largest finite float, or "0." and the 45 places of the smallest subnormal.
inline constexpr std::size_t MAX_NUMBER_LEN = 1 + 2 + 45 + 9;

void append_number(std::string& out, float value);

// append_number for a writer that meets the same numbers again and again
// (the outlines of many ports drawn alike, the same offsets along many
// wires): the last text written for each of a few hundred numbers is kept,
// and a number met again is copied from it instead of formatted anew. What
// it writes is exactly what append_number writes.
class NumberMemo {
 public:
  // Writes the number at `out`, which has room for MAX_NUMBER_LEN bytes,
  // and answers the end of what it wrote.
  char* write(char* out, float value);
  void append(std::string& out, float value);
  // "x0 y0 x1 y1 …" of the points, in order, appended to out.
  void append_points(std::string& out, std::span<const geom::Pos2> points);

 private:
  base::FloatTextMemo memo_;
};

// The number alone, for tests and messages.
std::string number(float value);

}  // namespace tavrendol::export_::svg
