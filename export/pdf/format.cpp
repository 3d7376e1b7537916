#include "export/pdf/format.hpp"

#include <zlib.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/utf8.hpp"

namespace tavrendol::export_::pdf {

namespace {

constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of a number scaled by 10^DECIMALS: the whole part, then the
// fraction without its trailing zeros. The scaled integer is written once,
// two digits at a time from the right, with at least one whole digit.
template <int DECIMALS>
char* write_scaled(char* out, std::uint64_t scaled) {
  char digits[24];
  char* const end = digits + sizeof digits;
  char* p = end;
  while (scaled >= 100) {
    const std::uint64_t pair = scaled % 100;
    scaled /= 100;
    p -= 2;
    std::memcpy(p, DIGIT_PAIRS + 2 * pair, 2);
  }
  if (scaled >= 10) {
    p -= 2;
    std::memcpy(p, DIGIT_PAIRS + 2 * scaled, 2);
  } else {
    *--p = static_cast<char>('0' + scaled);
  }
  while (end - p <= DECIMALS) *--p = '0';
  const char* const point = end - DECIMALS;
  const char* last = end;
  while (last > point && last[-1] == '0') --last;
  const std::size_t whole = static_cast<std::size_t>(point - p);
  std::memcpy(out, p, whole);
  out += whole;
  if (last == point) return out;
  *out++ = '.';
  const std::size_t fraction = static_cast<std::size_t>(last - point);
  std::memcpy(out, point, fraction);
  return out + fraction;
}

}  // namespace

char* write_number(char* out, float value) {
  if (!std::isfinite(value) || value == 0.0f) {
    *out++ = '0';
    return out;
  }
  const double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude >= 0.01 && magnitude < 1e9) {
    // Decimals down to a ten-thousandth of a unit, fewer where the float
    // itself holds no more: integer arithmetic gives the digits. The scaled
    // magnitude is below 1e13, so truncating it to an integer is exact and
    // its fraction is exactly what is left: rounding half away from zero
    // without a call into the maths library on the hottest path of a page.
    const int decimals = magnitude < 100.0 ? 4 : magnitude < 10000.0 ? 3 : 2;
    const double unit = decimals == 4 ? 10000.0 : decimals == 3 ? 1000.0 : 100.0;
    const double x = magnitude * unit;
    std::uint64_t scaled = static_cast<std::uint64_t>(x);
    if (x - static_cast<double>(scaled) >= 0.5) ++scaled;
    if (value < 0.0f) *out++ = '-';
    switch (decimals) {
      case 4: return write_scaled<4>(out, scaled);
      case 3: return write_scaled<3>(out, scaled);
      default: return write_scaled<2>(out, scaled);
    }
  }
  char* end = std::to_chars(out, out + MAX_NUMBER_LENGTH, value, std::chars_format::fixed).ptr;
  if (end == out) {
    // Only magnitudes near the float limit need more room; nothing the
    // engine draws comes close, and 0 keeps the file readable.
    *out++ = '0';
    return out;
  }
  return end;
}

void append_number(std::string& out, float value) {
  char buf[MAX_NUMBER_LENGTH];
  out.append(buf, write_number(buf, value));
}

std::string number_text(float value) {
  std::string s;
  append_number(s, value);
  return s;
}

void append_int(std::string& out, std::int64_t value) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  out.append(buf, end);
}

namespace {
constexpr char HEX[] = "0123456789ABCDEF";

bool is_regular_name_byte(unsigned char c) {
  if (c < 0x21 || c > 0x7e) return false;
  switch (c) {
    case '#': case '/': case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '%':
      return false;
    default:
      return true;
  }
}
}  // namespace

void append_name(std::string& out, std::string_view name) {
  out.push_back('/');
  for (unsigned char c : name) {
    if (is_regular_name_byte(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('#');
      out.push_back(HEX[c >> 4]);
      out.push_back(HEX[c & 15]);
    }
  }
}

void append_literal(std::string& out, std::string_view bytes) {
  out.push_back('(');
  for (char c : bytes) {
    switch (c) {
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out.push_back(c);
    }
  }
  out.push_back(')');
}

void append_text_string(std::string& out, std::string_view utf8) {
  bool ascii = true;
  for (unsigned char c : utf8) ascii = ascii && c < 0x80;
  if (ascii) {
    append_literal(out, utf8);
    return;
  }
  std::string units = "\xFE\xFF";
  units.reserve(2 + utf8.size() * 2);
  auto unit = [&](std::uint32_t u) {
    units.push_back(static_cast<char>(u >> 8));
    units.push_back(static_cast<char>(u & 0xff));
  };
  base::for_each_char(utf8, [&](char32_t ch, std::size_t) {
    std::uint32_t c = ch;
    if (c >= 0x10000) {
      c -= 0x10000;
      unit(0xD800 + (c >> 10));
      unit(0xDC00 + (c & 0x3ff));
    } else {
      unit(c);
    }
  });
  append_literal(out, units);
}

void append_hex_string(std::string& out, std::span<const std::uint8_t> bytes) {
  out.push_back('<');
  for (std::uint8_t b : bytes) {
    out.push_back(HEX[b >> 4]);
    out.push_back(HEX[b & 15]);
  }
  out.push_back('>');
}

std::expected<void, int> deflate_into(std::string& out, std::string_view bytes, int level) {
  const uLong bound = compressBound(static_cast<uLong>(bytes.size()));
  const std::size_t at = out.size();
  int code = Z_OK;
  // The output space is written by zlib alone: no need to clear it first.
  out.resize_and_overwrite(at + bound, [&](char* p, std::size_t) {
    uLongf length = bound;
    code = compress2(reinterpret_cast<Bytef*>(p + at), &length, reinterpret_cast<const Bytef*>(bytes.data()),
                     static_cast<uLong>(bytes.size()), level);
    return code == Z_OK ? at + length : at;
  });
  if (code != Z_OK) return std::unexpected(code);
  return {};
}

std::expected<std::string, int> deflate(std::string_view bytes, int level) {
  std::string out;
  if (auto done = deflate_into(out, bytes, level); !done) return std::unexpected(done.error());
  return out;
}

}  // namespace tavrendol::export_::pdf
