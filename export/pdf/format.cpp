#include "export/pdf/format.hpp"

#include <zlib.h>

#include <charconv>
#include <cmath>

#include "base/utf8.hpp"

namespace tavrendol::export_::pdf::format {

void append_number(std::string& out, float value) {
  if (!std::isfinite(value) || value == 0.0f) {
    out.push_back('0');
    return;
  }
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) {
    // Only magnitudes near the float limit need more than 64 characters;
    // nothing the engine draws comes close, and 0 keeps the file readable.
    out.push_back('0');
    return;
  }
  out.append(buf, end);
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

std::expected<std::string, int> deflate(std::string_view bytes, int level) {
  uLongf bound = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(bound, '\0');
  int code = compress2(reinterpret_cast<Bytef*>(out.data()), &bound, reinterpret_cast<const Bytef*>(bytes.data()),
                       static_cast<uLong>(bytes.size()), level);
  if (code != Z_OK) return std::unexpected(code);
  out.resize(bound);
  return out;
}

}  // namespace tavrendol::export_::pdf::format
