#include "export/svg/number.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tavrendol::export_::svg {

namespace {

// Any finite float: the scientific form carries the shortest round-trip
// digits for every magnitude, where the plain form would print the exact
// binary value of large floats (1e20f as 100000002004087734272). Its digits
// are moved into place here instead.
char* write_positional(char* buf, float value) {
  char sci[32];
  char* const end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
  const char* p = sci;
  char* w = buf;
  if (*p == '-') *w++ = *p++;
  char digits[12];
  int n = 0;
  digits[n++] = *p++;
  if (*p == '.') {
    ++p;
    while (*p != 'e') digits[n++] = *p++;
  }
  ++p;  // 'e'
  const bool negative_exponent = *p++ == '-';
  int exponent = 0;
  while (p != end) exponent = exponent * 10 + (*p++ - '0');
  if (negative_exponent) exponent = -exponent;

  // The decimal point falls after `point` of the digits.
  const int point = exponent + 1;
  if (point <= 0) {
    *w++ = '0';
    *w++ = '.';
    std::memset(w, '0', static_cast<std::size_t>(-point));
    w += -point;
    std::memcpy(w, digits, static_cast<std::size_t>(n));
    w += n;
  } else if (point >= n) {
    std::memcpy(w, digits, static_cast<std::size_t>(n));
    w += n;
    std::memset(w, '0', static_cast<std::size_t>(point - n));
    w += point - n;
  } else {
    std::memcpy(w, digits, static_cast<std::size_t>(point));
    w += point;
    *w++ = '.';
    std::memcpy(w, digits + point, static_cast<std::size_t>(n - point));
    w += n - point;
  }
  return w;
}

// Below this magnitude a multiple of a quarter is written by its exact
// digits.
constexpr float QUARTERS_EXACT = 1048576.0f;

// A number of quarters that is not whole, as a sign, the whole part and
// ".25", ".5" or ".75".
void append_quarters(std::string& out, std::int32_t quarters) {
  char buf[16];
  char* w = buf;
  if (quarters < 0) *w++ = '-';
  const std::uint32_t magnitude =
      quarters < 0 ? 0u - static_cast<std::uint32_t>(quarters) : static_cast<std::uint32_t>(quarters);
  w = std::to_chars(w, buf + sizeof buf, magnitude / 4).ptr;
  static constexpr const char* FRACTIONS[] = {"", ".25", ".5", ".75"};
  const char* fraction = FRACTIONS[magnitude % 4];
  const std::size_t length = std::strlen(fraction);
  std::memcpy(w, fraction, length);
  w += length;
  out.append(buf, static_cast<std::size_t>(w - buf));
}

// The whole numbers and quarters, which need no shortest-digit search;
// false, writing nothing, for every other number.
bool append_short(std::string& out, float value) {
  // Whole numbers, most canvas coordinates, need no shortest-digit search.
  if (!(std::fabs(value) < 16777216.0f)) return false;
  const auto whole = static_cast<std::int32_t>(value);
  if (static_cast<float>(whole) == value && !(whole == 0 && std::signbit(value))) {
    char plain[16];
    char* const end = std::to_chars(plain, plain + sizeof plain, whole).ptr;
    out.append(plain, static_cast<std::size_t>(end - plain));
    return true;
  }
  // Wires' chamfers and hops put most other coordinates on quarters. Below
  // 2^20 half the gap between neighbouring floats is under 0.05, so no
  // shorter digits read back to a quarter than its exact ones, which are
  // written without the shortest-digit search.
  if (std::fabs(value) < QUARTERS_EXACT) {
    const float quarters = value * 4.0f;
    const auto q = static_cast<std::int32_t>(quarters);
    if (static_cast<float>(q) == quarters && q % 4 != 0) {
      append_quarters(out, q);
      return true;
    }
  }
  return false;
}

// Every other number, into buf (MAX_NUMBER_LEN bytes); answers the end.
char* write_general(char* buf, float value) {
  if (std::isnan(value)) return std::copy_n("NaN", 3, buf);
  if (std::isinf(value)) return value < 0.0f ? std::copy_n("-inf", 4, buf) : std::copy_n("inf", 3, buf);
  // Below 2^24 the plain shortest form is positional unless an exponent is
  // shorter (small fractions such as 1e-05); that form is taken as it is.
  if (std::fabs(value) < 16777216.0f) {
    char* const end = std::to_chars(buf, buf + MAX_NUMBER_LEN, value).ptr;
    if (std::memchr(buf, 'e', static_cast<std::size_t>(end - buf)) == nullptr) return end;
  }
  return write_positional(buf, value);
}

}  // namespace

void append_number(std::string& out, float value) {
  if (append_short(out, value)) return;
  char buf[MAX_NUMBER_LEN];
  out.append(buf, write_general(buf, value));
}

void NumberMemo::append(std::string& out, float value) {
  if (append_short(out, value)) return;
  char buf[MAX_NUMBER_LEN];
  out.append(buf, memo_.write(buf, value, write_general));
}

std::string number(float value) {
  std::string out;
  append_number(out, value);
  return out;
}

}  // namespace tavrendol::export_::svg
