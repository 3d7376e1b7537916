#include "doc/json/writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>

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

// The most characters a 64-bit integer takes: 20 digits, or a sign and 19.
constexpr std::size_t INTEGER_DIGITS = 20;

// Writes at most `most` characters at the end of `out` through `write`,
// which answers where it stopped: one step for a piece that would otherwise
// go in character by character. The room is made first (growing the string
// geometrically, as appending does), so the string never moves while it is
// written.
template <class F>
void put(std::string& out, std::size_t most, F write) {
  const std::size_t at = out.size();
  out.reserve(at + most);
  out.resize_and_overwrite(at + most, [&](char* p, std::size_t) { return static_cast<std::size_t>(write(p + at) - p); });
}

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
  const bool comma = !out_.empty() && out_.back() != '{';
  put(out_, key.size() + 4, [&](char* p) {
    if (comma) *p++ = ',';
    *p++ = '"';
    p = std::copy(key.begin(), key.end(), p);
    *p++ = '"';
    *p++ = ':';
    return p;
  });
}

void Writer::string(std::string_view text) {
  if (std::any_of(text.begin(), text.end(), [](char c) { return ESCAPE[static_cast<unsigned char>(c)] != 0; })) {
    out_ += '"';
    append_escaped(out_, text);
    out_ += '"';
    return;
  }
  put(out_, text.size() + 2, [&](char* p) {
    *p++ = '"';
    p = std::copy(text.begin(), text.end(), p);
    *p++ = '"';
    return p;
  });
}

void Writer::signed_integer(std::int64_t value) {
  put(out_, INTEGER_DIGITS, [&](char* p) { return std::to_chars(p, p + INTEGER_DIGITS, value).ptr; });
}

void Writer::unsigned_integer(std::uint64_t value) {
  put(out_, INTEGER_DIGITS, [&](char* p) { return std::to_chars(p, p + INTEGER_DIGITS, value).ptr; });
}

}  // namespace tavrendol::doc::json
