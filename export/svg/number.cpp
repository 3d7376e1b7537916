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
// ".25", ".5" or ".75"; answers the end.
char* write_quarters(char* w, std::int32_t quarters) {
  if (quarters < 0) *w++ = '-';
  const std::uint32_t magnitude =
      quarters < 0 ? 0u - static_cast<std::uint32_t>(quarters) : static_cast<std::uint32_t>(quarters);
  w = std::to_chars(w, w + 16, magnitude / 4).ptr;
  switch (magnitude % 4) {
    case 1: std::memcpy(w, ".25", 3); return w + 3;
    case 2: std::memcpy(w, ".5", 2); return w + 2;
    default: std::memcpy(w, ".75", 3); return w + 3;
  }
}

// The whole numbers and quarters, which need no shortest-digit search,
// written at `out`; null, writing nothing, for every other number.
char* write_short(char* out, float value) {
  // Whole numbers, most canvas coordinates, need no shortest-digit search.
  if (!(std::fabs(value) < 16777216.0f)) return nullptr;
  const auto whole = static_cast<std::int32_t>(value);
  if (static_cast<float>(whole) == value && !(whole == 0 && std::signbit(value)))
    return std::to_chars(out, out + 16, whole).ptr;
  // Wires' chamfers and hops put most other coordinates on quarters. Below
  // 2^20 half the gap between neighbouring floats is under 0.05, so no
  // shorter digits read back to a quarter than its exact ones, which are
  // written without the shortest-digit search.
  if (std::fabs(value) < QUARTERS_EXACT) {
    const float quarters = value * 4.0f;
    const auto q = static_cast<std::int32_t>(quarters);
    if (static_cast<float>(q) == quarters && q % 4 != 0) return write_quarters(out, q);
  }
  return nullptr;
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
  char buf[MAX_NUMBER_LEN];
  char* end = write_short(buf, value);
  if (end == nullptr) end = write_general(buf, value);
  out.append(buf, end);
}

char* NumberMemo::write(char* out, float value) {
  if (char* const end = write_short(out, value)) return end;
  return memo_.write(out, value, write_general);
}

void NumberMemo::append(std::string& out, float value) {
  char buf[MAX_NUMBER_LEN];
  out.append(buf, write(buf, value));
}

void NumberMemo::append_points(std::string& out, std::span<const geom::Pos2> points) {
  if (points.empty()) return;
  // Written straight into the text, within room for the longest numbers:
  // appended one by one, the numbers of a long wire cost more in copying
  // and growing than in formatting. Room not written is never touched.
  const std::size_t at = out.size();
  const std::size_t most = points.size() * 2 * (MAX_NUMBER_LEN + 1);
  out.resize_and_overwrite(at + most, [&](char* p, std::size_t) {
    char* w = p + at;
    for (const geom::Pos2 point : points) {
      w = write(w, point.x);
      *w++ = ' ';
      w = write(w, point.y);
      *w++ = ' ';
    }
    // No blank after the last number.
    return static_cast<std::size_t>(w - 1 - p);
  });
}

std::string number(float value) {
  std::string out;
  append_number(out, value);
  return out;
}

}  // namespace tavrendol::export_::svg
