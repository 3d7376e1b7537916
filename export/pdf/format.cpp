#include "export/pdf/format.hpp"

#include <zlib.h>

#include <charconv>
#include <cmath>

#include "base/utf8.hpp"

namespace tavrendol::export_::pdf::format {

char* write_number(char* out, float value) {
  if (!std::isfinite(value) || value == 0.0f) {
    *out++ = '0';
    return out;
  }
  const double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude >= 0.01 && magnitude < 1e9) {
    // Decimals down to a ten-thousandth of a unit, fewer where the float
    // itself holds no more: integer arithmetic gives the digits.
    const int decimals = magnitude < 100.0 ? 4 : magnitude < 10000.0 ? 3 : 2;
    constexpr std::int64_t TENS[] = {1, 10, 100, 1000, 10000};
    const std::int64_t unit = TENS[decimals];
    const std::int64_t scaled = static_cast<std::int64_t>(std::round(magnitude * static_cast<double>(unit)));
    const std::int64_t whole = scaled / unit;
    std::int64_t frac = scaled % unit;
    if (value < 0.0f) *out++ = '-';
    out = std::to_chars(out, out + 24, whole).ptr;
    if (frac != 0) {
      int length = decimals;
      while (frac % 10 == 0) {
        frac /= 10;
        --length;
      }
      *out++ = '.';
      for (int k = length - 1; k >= 0; --k) {
        out[k] = static_cast<char>('0' + frac % 10);
        frac /= 10;
      }
      out += length;
    }
    return out;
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
  base::utf8::for_each_char(utf8, [&](char32_t ch, std::size_t) {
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

}  // namespace tavrendol::export_::pdf::format
