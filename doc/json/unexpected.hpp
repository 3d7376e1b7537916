#pragma once
// What the reader found where it expected something else: the first half of
// the type and value errors ("invalid type: {}, expected {}").

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrendol::doc::json {

// A JSON number as the reader classifies it: a number without fraction or
// exponent is an unsigned integer when it has no sign, a signed integer when
// it has one (and fits, and is not -0); everything else is floating point.
struct Number {
  enum class Kind : std::uint8_t { Unsigned, Signed, Float };
  Kind kind = Kind::Unsigned;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0.0;

  static constexpr Number unsigned_(std::uint64_t v) noexcept { return {Kind::Unsigned, v, 0, 0.0}; }
  static constexpr Number signed_(std::int64_t v) noexcept { return {Kind::Signed, 0, v, 0.0}; }
  static constexpr Number float_(double v) noexcept { return {Kind::Float, 0, 0, v}; }
};

struct Unexpected {
  enum class Kind : std::uint8_t {
    Null,         // "null"
    Bool,         // "boolean `true`"
    Unsigned,     // "integer `5`"
    Signed,       // "integer `-5`"
    Float,        // "floating point `1.5`"
    Str,          // "string \"text\"" (the text in its debug form)
    Seq,          // "sequence"
    Map,          // "map"
    UnitVariant,  // "unit variant"
  };
  Kind kind = Kind::Null;
  bool b = false;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0.0;
  std::string_view str;  // borrowed: describe() before the text goes away

  static Unexpected null() noexcept { return Unexpected{}; }
  static Unexpected boolean(bool v) noexcept { return with(Kind::Bool, [&](Unexpected& u) { u.b = v; }); }
  static Unexpected unsigned_(std::uint64_t v) noexcept {
    return with(Kind::Unsigned, [&](Unexpected& u) { u.u = v; });
  }
  static Unexpected signed_(std::int64_t v) noexcept { return with(Kind::Signed, [&](Unexpected& u) { u.i = v; }); }
  static Unexpected float_(double v) noexcept { return with(Kind::Float, [&](Unexpected& u) { u.f = v; }); }
  static Unexpected string(std::string_view v) noexcept { return with(Kind::Str, [&](Unexpected& u) { u.str = v; }); }
  static Unexpected seq() noexcept { return with(Kind::Seq, [](Unexpected&) {}); }
  static Unexpected map() noexcept { return with(Kind::Map, [](Unexpected&) {}); }
  static Unexpected unit_variant() noexcept { return with(Kind::UnitVariant, [](Unexpected&) {}); }
  static Unexpected of(const Number& n) noexcept;

  std::string describe() const;

 private:
  template <class F>
  static Unexpected with(Kind kind, F&& set) noexcept {
    Unexpected u;
    u.kind = kind;
    set(u);
    return u;
  }
};

// A float in its shortest round-trip digits, laid out as the reader's messages
// show it: 1.0, 1.5, 0.001, 12340000000.0, 1e20, 1.5e-7, -0.0.
std::string format_float(double v);

}  // namespace tavrendol::doc::json
