#pragma once
// Numbers as SVG attribute values: a 32-bit float in the fewest decimal digits
// that read back to the same float, always positional (no exponent), whole
// numbers without a decimal point. NaN is "NaN", the infinities "inf" and
// "-inf", negative zero "-0". Written straight into the caller's text, so an
// export formats millions of coordinates without a string per number.

#include <string>

namespace tavrendol::export_::svg {

// The longest text append_number writes: a sign, 39 integral digits of the
// largest finite float, or "0." and the 45 places of the smallest subnormal.
inline constexpr std::size_t MAX_NUMBER_LEN = 1 + 2 + 45 + 9;

void append_number(std::string& out, float value);
// The number alone, for tests and messages.
std::string number(float value);

}  // namespace tavrendol::export_::svg
