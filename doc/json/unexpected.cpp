/*
 * Names a value the reader found, for the first half of the type and value errors, and lays out
 * floats for those names. describe() switches on the kind set by a factory, and Unexpected::of
 * maps a classified Number onto the matching integer or float kind.
 */
#include "doc/json/unexpected.hpp"

#include <charconv>
#include <cstdlib>

#include <fmt/format.h>

#include "base/debug.hpp"

namespace tavrendol::doc::json {

Unexpected Unexpected::of(const Number& n) noexcept {
  switch (n.kind) {
    case Number::Kind::Unsigned: return unsigned_(n.u);
    case Number::Kind::Signed: return signed_(n.i);
    case Number::Kind::Float: return float_(n.f);
  }
  return null();
}

std::string Unexpected::describe() const {
  switch (kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return b ? "boolean `true`" : "boolean `false`";
    case Kind::Unsigned: return fmt::format("integer `{}`", u);
    case Kind::Signed: return fmt::format("integer `{}`", i);
    case Kind::Float: return "floating point `" + format_float(f) + "`";
    case Kind::Str: return "string " + base::debug_string(str);
    case Kind::Seq: return "sequence";
    case Kind::Map: return "map";
    case Kind::UnitVariant: return "unit variant";
  }
  return {};
}

std::string format_float(double v) {
  // The shortest digits that read back as v, then the layout: plain decimal
  // while the decimal point lies within 16 digits of the first digit (and at
  // most 5 places to its left), exponent form otherwise.
  char buf[40];
  // Without a precision, scientific to_chars gives the shortest digits that read back as v, for
  // example "1.234e+10" for 12340000000.0.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  std::string out;
  if (!sci.empty() && sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  // Zero is tested after the sign is taken, so -0.0 gives "-0.0"; NaN below drops any sign.
  if (v == 0.0) return out + "0.0";
  if (sci == "inf") return out + "inf";
  if (sci == "nan") return "NaN";

  std::size_t e_at = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_at))
    if (c != '.') digits += c;
  // atoi accepts the signed exponent as written, such as "+10" or "-03".
  int exp10 = std::atoi(std::string(sci.substr(e_at + 1)).c_str());
  const int length = static_cast<int>(digits.size());
  const int k = exp10 - (length - 1);  // value = digits × 10^k
  const int kk = length + k;           // 10^(kk-1) <= value < 10^kk

  // Traces: 12340000000.0 has digits 1234, k=7 and kk=11, giving 1234, seven zeros and .0; 1.5 has
  // k=-1 and kk=1, giving 1.5; 0.001 has kk=-2, giving 0.001.
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else if (length == 1) {
    out += digits;
    out += 'e';
    out += std::to_string(kk - 1);
  } else {
    out += digits[0];
    out += '.';
    out += digits.substr(1);
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

}  // namespace tavrendol::doc::json
