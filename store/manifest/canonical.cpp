/*
 * Writes the canonical JSON text that manifest digests are computed over. write_canonical visits a
 * Json value with Writer, which writes arrays in order and objects with their members sorted by
 * key. write_float lays out a double from its shortest round-trip digits, and write_string wraps
 * escaped text in quotation marks.
 */
#include "store/manifest/canonical.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "doc/json/writer.hpp"

namespace tavrendol::store::manifest {

Json Json::number(double v) {
  // Makes the null explicit in the value itself, matching write_float, which also writes a
  // non-finite number as null.
  if (!std::isfinite(v)) return Json{nullptr};
  return Json{v};
}

void write_string(std::string_view text, std::string& out) {
  out += '"';
  doc::json::append_escaped(out, text);
  out += '"';
}

void write_float(double v, std::string& out) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  // The shortest round-trip digits, then laid out by the position of the
  // decimal point rather than left to the library's choice of notation.
  char buf[40];
  // Without a precision, to_chars gives the shortest digits that read back to the same value:
  // 1500.0 gives "1.5e+03".
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  // The sign is written apart from the digits, so -0.0 comes out as "-0.0".
  if (sci.starts_with('-')) {
    out += '-';
    sci.remove_prefix(1);
  }
  std::size_t e_at = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_at))
    if (c != '.') digits += c;
  int exponent = 0;
  std::string_view exp_text = sci.substr(e_at + 1);
  if (exp_text.starts_with('+')) exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  const int length = static_cast<int>(digits.size());
  // The value is digits × 10^k, and 10^(point-1) <= value < 10^point.
  const int point = exponent + 1;
  // For 1500.0: digits "15", exponent 3, point 4, k 2, so the first branch writes "1500.0". For
  // 12.5: "1.25e+01", point 2, k -1, so the second writes "12.5".
  const int k = point - length;
  auto write_exponent = [&out](int e) {
    char eb[8];
    auto er = std::to_chars(eb, eb + sizeof eb, e);
    out += 'e';
    out.append(eb, er.ptr);
  };
  if (k >= 0 && point <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (point > 0 && point <= 16) {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits, static_cast<std::size_t>(point));
  } else if (point > -5 && point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (length == 1) {
    out += digits;
    write_exponent(point - 1);
  } else {
    out += digits[0];
    out += '.';
    out.append(digits, 1);
    write_exponent(point - 1);
  }
}

namespace {

template <class I>
void write_integer(I v, std::string& out) {
  // Twenty-four bytes hold any 64-bit integer, which needs at most 20 characters with its sign.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

struct Writer {
  std::string& out;

  void operator()(std::nullptr_t) const { out += "null"; }
  void operator()(bool b) const { out += b ? "true" : "false"; }
  void operator()(std::int64_t v) const { write_integer(v, out); }
  void operator()(std::uint64_t v) const { write_integer(v, out); }
  void operator()(double v) const { write_float(v, out); }
  void operator()(const std::string& s) const { write_string(s, out); }
  void operator()(const JsonArray& a) const {
    out += '[';
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (i > 0) out += ',';
      std::visit(*this, a[i].value);
    }
    out += ']';
  }
  void operator()(const JsonObject& o) const {
    // Keys compare as unsigned bytes, a prefix before the longer key: exactly
    // std::string's order.
    std::vector<const std::pair<std::string, Json>*> members;
    members.reserve(o.size());
    for (const auto& m : o) members.push_back(&m);
    // stable_sort keeps repeated keys in the order they were collected, and each of them is
    // written.
    std::stable_sort(members.begin(), members.end(), [](auto* a, auto* b) { return a->first < b->first; });
    out += '{';
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i > 0) out += ',';
      write_string(members[i]->first, out);
      out += ':';
      std::visit(*this, members[i]->second.value);
    }
    out += '}';
  }
};

}  // namespace

void write_canonical(const Json& value, std::string& out) { std::visit(Writer{out}, value.value); }

}  // namespace tavrendol::store::manifest
