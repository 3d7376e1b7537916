#include "doc/json/writer.hpp"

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
  separate_member();
  out_ += '"';
  out_.append(key);
  out_.append("\":", 2);
}

void Writer::string(std::string_view text) {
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
