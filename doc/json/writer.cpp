#include "doc/json/writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace tavrendol::doc::json {

namespace {

// The second character of a short escape, 'u' for \u00xx, 0 for none.
constexpr std::array<char, 256> ESCAPE = [] {
  std::array<char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 'u';
  t['\b'] = 'b';
  t['\t'] = 't';
  t['\n'] = 'n';
  t['\f'] = 'f';
  t['\r'] = 'r';
  t['"'] = '"';
  t['\\'] = '\\';
  return t;
}();

// The longest key or text that is written through a buffer on the stack.
constexpr std::size_t SHORT = 60;

}  // namespace

void append_escaped(std::string& out, std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  const char* run = p;
  for (; p != end; ++p) {
    const char e = ESCAPE[static_cast<unsigned char>(*p)];
    if (e == 0) continue;
    out.append(run, static_cast<std::size_t>(p - run));
    if (e == 'u') {
      constexpr char hex[] = "0123456789abcdef";
      const auto c = static_cast<unsigned char>(*p);
      const char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
      out.append(esc, 6);
    } else {
      const char esc[2] = {'\\', e};
      out.append(esc, 2);
    }
    run = p + 1;
  }
  out.append(run, static_cast<std::size_t>(end - run));
}

void Writer::key(std::string_view key) {
  separate_member();
  out_ += '"';
  append_escaped(out_, key);
  out_.append("\":", 2);
}

void Writer::plain_key(std::string_view key) {
  // A field name is short: the comma, the quoted name and the colon go in
  // with one append.
  char piece[SHORT + 4];
  if (key.size() > SHORT) {
    separate_member();
    out_ += '"';
    out_.append(key);
    out_.append("\":", 2);
    return;
  }
  char* p = piece;
  if (!out_.empty() && out_.back() != '{') *p++ = ',';
  *p++ = '"';
  std::memcpy(p, key.data(), key.size());
  p += key.size();
  *p++ = '"';
  *p++ = ':';
  out_.append(piece, static_cast<std::size_t>(p - piece));
}

void Writer::string(std::string_view text) {
  // A short text with nothing to escape goes in quoted with one append.
  if (text.size() <= SHORT && std::none_of(text.begin(), text.end(), [](char c) {
        return ESCAPE[static_cast<unsigned char>(c)] != 0;
      })) {
    char piece[SHORT + 2];
    piece[0] = '"';
    std::memcpy(piece + 1, text.data(), text.size());
    piece[text.size() + 1] = '"';
    out_.append(piece, text.size() + 2);
    return;
  }
  out_ += '"';
  append_escaped(out_, text);
  out_ += '"';
}

void Writer::signed_integer(std::int64_t value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out_.append(buf, static_cast<std::size_t>(res.ptr - buf));
}

void Writer::unsigned_integer(std::uint64_t value) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  out_.append(buf, static_cast<std::size_t>(res.ptr - buf));
}

}  // namespace tavrendol::doc::json
