/*
 * Reads the small syntaxes found inside SVG attribute values: numbers, number and point lists,
 * lengths with units, colours, transform lists, preserveAspectRatio values and path data. Every
 * reader works on a string_view cursor. The readers that take the cursor by reference move it only
 * past what they accepted, so a caller can try one form and then another. The geometry readers
 * append to caller-owned verb and point vectors without clearing them: a Move or Line adds one
 * point, a Cubic adds three and a Close adds none. path_data drives arc_to, which turns SVG arcs
 * into cubics.
 */
#include "export/pdf/svg_syntax.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

namespace tavrendol::export_::pdf {

namespace {

// Form feed counts as white space here, but other control characters such as vertical tab do not.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Counts the white space first, then drops it with one remove_prefix.
[[gnu::always_inline]] inline void skip_space(std::string_view& s) {
  std::size_t i = 0;
  while (i < s.size() && is_space(s[i])) ++i;
  s.remove_prefix(i);
}

// At most one comma is taken, so in "1,,2" the second comma stays and the next number read fails
// there.
[[gnu::always_inline]] inline void skip_space_comma(std::string_view& s) {
  skip_space(s);
  if (!s.empty() && s.front() == ',') {
    s.remove_prefix(1);
    skip_space(s);
  }
}

// Powers of ten that a double holds exactly, and the nearest doubles to their
// reciprocals.
constexpr double EXACT_TENS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// Only the first entry is exact, so a product with one of these is an estimate; read_number checks
// that estimate against float halfway points before trusting it.
constexpr double TENTHS[] = {1e0,   1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,  1e-10, 1e-11,
                             1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22};

// The 29 mantissa bits of a double that a float drops, and their value at a
// point halfway between two floats.
constexpr std::uint64_t DROPPED = (std::uint64_t{1} << 29) - 1, HALF = std::uint64_t{1} << 28;

// Copies out the double's bit pattern. Its low 29 of 52 mantissa bits are the ones a float's 23
// leave out, so a double exactly halfway between two floats has these bits equal to HALF.
std::uint64_t dropped_bits(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits & DROPPED;
}

// A number as SVG writes it: sign, digits with an optional point, an optional
// exponent; "inf" and "nan" are not numbers here.
//
// Path data is mostly short plain decimals ("34.504395"), read here without
// the general conversion: up to 15 significant digits are an exact integer
// in a double and the power of ten is exact too, so one division gives the
// correctly rounded double. Rounding that to a float gives the correctly
// rounded float unless the double lies exactly halfway between two floats
// (float halfway points are doubles, and rounding never moves a value across
// one); that case and every other form go through from_chars. Before the
// division comes a product with the reciprocal, within two units in the last
// place of the exact value: unless that lands within four units of a halfway
// point, it lies on the same side of every halfway point as the exact value
// and rounds to the same float.
//
// The value comes back through a reference: returned in an optional, it made
// the hot loop of path data wait on a store of the flag byte.
[[gnu::always_inline]] inline bool read_number(std::string_view& s, float& out) {
  // The sign is only stepped over here; the magnitude is built unsigned and the sign is applied
  // from s[0] at the end.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::uint64_t mantissa = 0;
  int significant = 0;  // digits from the first non-zero one
  int fraction = 0;     // digits after the point
  // Leading zeros are skipped so that `significant` counts from the first non-zero digit. Zeros
  // after it count, so "1.50" gives mantissa 150 with fraction 2, and "0.00125" gives mantissa 125
  // with fraction 5. Past 19 digits the mantissa stops growing, which keeps it inside 64 bits;
  // only 15 or fewer digits reach the fast path anyway.
  auto digit = [&](char c) {
    if (mantissa == 0 && c == '0') return;
    if (++significant <= 19) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
  };
  const std::size_t digits_from = i;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) digit(s[i]);
  // "5." and ".5" are numbers, but "." or a lone sign is not; such text is refused with the cursor
  // unmoved.
  bool any = i > digits_from;
  if (i < s.size() && s[i] == '.') {
    ++i;
    const std::size_t frac = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) digit(s[i]);
    fraction = static_cast<int>(i - frac);
    any = any || i > frac;
  }
  if (!any) return false;
  bool exponent = false;
  // The exponent is taken only if at least one digit follows the letter, so "1e" and "1em" end the
  // number before the 'e'.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t exp_from = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    if (j > exp_from) {  // "1em" keeps its unit
      i = j;
      exponent = true;
    }
  }
  // Fifteen digits stay below 2^53, so the mantissa is exact in a double, and a fraction of 22
  // digits or fewer keeps the table index in range.
  if (!exponent && significant <= 15 && fraction <= 22) {
    double near = static_cast<double>(mantissa) * TENTHS[fraction];
    // The unsigned subtraction wraps for dropped bits below HALF - 4, so this single comparison
    // tests whether they lie within HALF - 4 to HALF + 4. Only then is the slower exact division
    // done; for example, bits at HALF - 10 wrap to a huge number and keep the product.
    if (dropped_bits(near) - (HALF - 4) <= 8) near = static_cast<double>(mantissa) / EXACT_TENS[fraction];
    // A double exactly on a float halfway point may not round the same way as the decimal text it
    // came from, so that case goes to from_chars.
    if (dropped_bits(near) != HALF) {
      const float value = static_cast<float>(near);
      // "-0" comes out as negative zero here, the same as from_chars gives.
      const bool negative = s[0] == '-';
      s.remove_prefix(i);
      out = negative ? -value : value;
      return true;
    }
  }
  // from_chars accepts a leading '-' but not a '+', so a plus sign is skipped. The range ends at
  // i, so a trailing unit is never part of the conversion.
  const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
  float value = 0.0f;
  auto [end, ec] = std::from_chars(begin, s.data() + i, value, std::chars_format::general);
  // On out_of_range, from_chars leaves `value` unchanged, so the result is set here. A minus sign
  // right after the exponent letter is taken as underflow and gives zero; anything else gives
  // infinity.
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a float: the nearest float, as strtof gives.
    const bool negative = s[0] == '-';
    const bool tiny = [&] {
      for (std::size_t k = 0; k < i; ++k)
        if (s[k] == 'e' || s[k] == 'E') return k + 1 < i && s[k + 1] == '-';
      return false;
    }();
    value = tiny ? 0.0f : std::numeric_limits<float>::infinity();
    if (negative) value = -value;
  } else if (ec != std::errc() || end != s.data() + i) {
    return false;
  }
  s.remove_prefix(i);
  out = value;
  return true;
}

// The optional form, for callers outside the path data loop.
std::optional<float> read_number(std::string_view& s) {
  float value;
  if (!read_number(s, value)) return std::nullopt;
  return value;
}

// A number after any white space and at most one comma; the cursor moves
// only on success.
[[gnu::always_inline]] inline bool next_number(std::string_view& s, float& value) {
  // Reads from a copy so that a failure leaves `s` untouched. This is what lets path_data find the
  // next command letter after its last number.
  std::string_view t = s;
  skip_space_comma(t);
  if (!read_number(t, value)) return false;
  s = t;
  return true;
}

// Folds ASCII letters only, without regard to the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares without regard to case; used for units and colour names.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

struct Named {
  std::string_view name;
  std::uint32_t rgb;
};

// The CSS colour keywords, sorted by name.
constexpr std::array<Named, 148> NAMED{{
    {"aliceblue", 0xf0f8ff}, {"antiquewhite", 0xfaebd7}, {"aqua", 0x00ffff}, {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff}, {"beige", 0xf5f5dc}, {"bisque", 0xffe4c4}, {"black", 0x000000},
    {"blanchedalmond", 0xffebcd}, {"blue", 0x0000ff}, {"blueviolet", 0x8a2be2}, {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887}, {"cadetblue", 0x5f9ea0}, {"chartreuse", 0x7fff00}, {"chocolate", 0xd2691e},
    {"coral", 0xff7f50}, {"cornflowerblue", 0x6495ed}, {"cornsilk", 0xfff8dc}, {"crimson", 0xdc143c},
    {"cyan", 0x00ffff}, {"darkblue", 0x00008b}, {"darkcyan", 0x008b8b}, {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9}, {"darkgreen", 0x006400}, {"darkgrey", 0xa9a9a9}, {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b}, {"darkolivegreen", 0x556b2f}, {"darkorange", 0xff8c00}, {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000}, {"darksalmon", 0xe9967a}, {"darkseagreen", 0x8fbc8f}, {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f}, {"darkslategrey", 0x2f4f4f}, {"darkturquoise", 0x00ced1}, {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493}, {"deepskyblue", 0x00bfff}, {"dimgray", 0x696969}, {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff}, {"firebrick", 0xb22222}, {"floralwhite", 0xfffaf0}, {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff}, {"gainsboro", 0xdcdcdc}, {"ghostwhite", 0xf8f8ff}, {"gold", 0xffd700},
    {"goldenrod", 0xdaa520}, {"gray", 0x808080}, {"green", 0x008000}, {"greenyellow", 0xadff2f},
    {"grey", 0x808080}, {"honeydew", 0xf0fff0}, {"hotpink", 0xff69b4}, {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082}, {"ivory", 0xfffff0}, {"khaki", 0xf0e68c}, {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5}, {"lawngreen", 0x7cfc00}, {"lemonchiffon", 0xfffacd}, {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080}, {"lightcyan", 0xe0ffff}, {"lightgoldenrodyellow", 0xfafad2}, {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90}, {"lightgrey", 0xd3d3d3}, {"lightpink", 0xffb6c1}, {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa}, {"lightskyblue", 0x87cefa}, {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899}, {"lightsteelblue", 0xb0c4de}, {"lightyellow", 0xffffe0}, {"lime", 0x00ff00},
    {"limegreen", 0x32cd32}, {"linen", 0xfaf0e6}, {"magenta", 0xff00ff}, {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa}, {"mediumblue", 0x0000cd}, {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db}, {"mediumseagreen", 0x3cb371}, {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a}, {"mediumturquoise", 0x48d1cc}, {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970}, {"mintcream", 0xf5fffa}, {"mistyrose", 0xffe4e1}, {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead}, {"navy", 0x000080}, {"oldlace", 0xfdf5e6}, {"olive", 0x808000},
    {"olivedrab", 0x6b8e23}, {"orange", 0xffa500}, {"orangered", 0xff4500}, {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa}, {"palegreen", 0x98fb98}, {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093}, {"papayawhip", 0xffefd5}, {"peachpuff", 0xffdab9}, {"peru", 0xcd853f},
    {"pink", 0xffc0cb}, {"plum", 0xdda0dd}, {"powderblue", 0xb0e0e6}, {"purple", 0x800080},
    {"rebeccapurple", 0x663399}, {"red", 0xff0000}, {"rosybrown", 0xbc8f8f}, {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513}, {"salmon", 0xfa8072}, {"sandybrown", 0xf4a460}, {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee}, {"sienna", 0xa0522d}, {"silver", 0xc0c0c0}, {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd}, {"slategray", 0x708090}, {"slategrey", 0x708090}, {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f}, {"steelblue", 0x4682b4}, {"tan", 0xd2b48c}, {"teal", 0x008080},
    {"thistle", 0xd8bfd8}, {"tomato", 0xff6347}, {"turquoise", 0x40e0d0}, {"violet", 0xee82ee},
    {"wheat", 0xf5deb3}, {"white", 0xffffff}, {"whitesmoke", 0xf5f5f5}, {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},
}};

// Gives -1 for anything that is not a hex digit, which colour() treats as a refusal.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Unpacks 0xRRGGBB; for example, 0xf0f8ff gives the bytes 240, 248 and 255.
Rgb of_word(std::uint32_t rgb) {
  return Rgb::of_bytes(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                       static_cast<std::uint8_t>(rgb));
}

}  // namespace

// Skips white space and at most one comma before the number; the cursor moves only on success.
std::optional<float> number(std::string_view& s) {
  float value;
  if (!next_number(s, value)) return std::nullopt;
  return value;
}

// Pairs of numbers become a Move followed by Lines. Reading stops at the first text that is not a
// number, keeping the pairs already read. For example, "10,20 30 40 50" gives Move (10,20), Line
// (30,40), and the 50 is dropped. With `close`, a Close follows the last point.
bool point_list(std::string_view s, bool close, std::vector<Verb>& verbs, std::vector<Point>& points) {
  // The numbers are read here, inline, rather than one call each: a page's
  // wires are mostly points.
  Verb verb = Verb::Move;
  for (;;) {
    float x, y;
    if (!next_number(s, x)) break;
    if (!next_number(s, y)) break;  // an odd count drops the last number
    verbs.push_back(verb);
    points.push_back(Point{x, y});
    verb = Verb::Line;
  }
  // `verb` still being Move means not one pair was read; nothing has been appended, and neither is
  // a Close.
  if (verb == Verb::Move) return false;
  if (close) verbs.push_back(Verb::Close);
  return true;
}

// Strict, unlike point_list: any text that is not a number refuses the whole list. An empty or
// space-only string gives an empty list, and one trailing comma is accepted.
std::optional<std::vector<float>> number_list(std::string_view s) {
  std::vector<float> out;
  skip_space(s);
  while (!s.empty()) {
    auto v = read_number(s);
    if (!v) return std::nullopt;
    out.push_back(*v);
    skip_space_comma(s);
  }
  return out;
}

// Converts to user units at 96 per inch, with em and ex as the fixed 16 and 8. A unit must follow
// the number directly and is matched without regard to case, so "2mm" gives 7.559 while "2 mm" is
// refused. A percentage is taken of `percent_of`: "50%" of 200 gives 100.
std::optional<float> length(std::string_view s, float percent_of) {
  s = trim(s);
  auto v = read_number(s);
  if (!v) return std::nullopt;
  const std::string_view unit = s;
  struct Unit {
    std::string_view name;
    float factor;
  };
  // pt is 96/72 of a px, pc is 12 pt, and mm is 96/25.4 of a px.
  static constexpr Unit UNITS[] = {{"", 1.0f},          {"px", 1.0f},   {"pt", 4.0f / 3.0f}, {"pc", 16.0f},
                                   {"mm", 3.7795277f}, {"cm", 37.795277f}, {"in", 96.0f},      {"em", 16.0f},
                                   {"ex", 8.0f}};
  if (unit == "%") return *v * percent_of / 100.0f;
  for (const Unit& u : UNITS)
    if (iequals(unit, u.name)) return *v * u.factor;
  return std::nullopt;
}

std::optional<Rgb> colour(std::string_view s) {
  s = trim(s);
  if (s.empty()) return std::nullopt;
  if (s.front() == '#') {
    s.remove_prefix(1);
    // The length is checked before any digit is written, so `d` never overflows.
    int d[6];
    if (s.size() != 3 && s.size() != 6) return std::nullopt;
    for (std::size_t i = 0; i < s.size(); ++i)
      if ((d[i] = hex_digit(s[i])) < 0) return std::nullopt;
    // Each short digit is repeated: 17 times 'a' (10) gives 170, the same as 0xaa.
    if (s.size() == 3)
      return Rgb::of_bytes(static_cast<std::uint8_t>(d[0] * 17), static_cast<std::uint8_t>(d[1] * 17),
                           static_cast<std::uint8_t>(d[2] * 17));
    return Rgb::of_bytes(static_cast<std::uint8_t>(d[0] * 16 + d[1]), static_cast<std::uint8_t>(d[2] * 16 + d[3]),
                         static_cast<std::uint8_t>(d[4] * 16 + d[5]));
  }
  // The prefix is matched without regard to case. The size checks keep the substrings inside the
  // text, and s[3] tells "rgb(" from "rgba(".
  if (s.size() > 4 && (iequals(s.substr(0, 4), "rgb(") || (s.size() > 5 && iequals(s.substr(0, 5), "rgba(")))) {
    s.remove_prefix(s[3] == '(' ? 4 : 5);
    if (s.back() != ')') return std::nullopt;
    s.remove_suffix(1);
    float c[3];
    // Components may be separated by commas or spaces. A plain number is divided by 255 and a
    // percentage by 100, then clamped to 0 to 1: "rgb(255, 128, 0)" gives 1, 0.502 and 0. Any text
    // after the third component is ignored.
    for (int i = 0; i < 3; ++i) {
      skip_space_comma(s);
      auto v = read_number(s);
      if (!v) return std::nullopt;
      float value = *v / 255.0f;
      if (!s.empty() && s.front() == '%') {
        s.remove_prefix(1);
        value = *v / 100.0f;
      }
      c[i] = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    }
    // An alpha component, if any, is not a colour: it is left to opacity.
    return Rgb{c[0], c[1], c[2]};
  }
  // The table is sorted by its lowercase names, so comparing with both sides lowercased keeps the
  // binary search valid. The iequals check confirms an exact match; words such as "none" that are
  // not in the table give nullopt.
  auto it = std::lower_bound(NAMED.begin(), NAMED.end(), s, [](const Named& n, std::string_view key) {
    return std::lexicographical_compare(n.name.begin(), n.name.end(), key.begin(), key.end(),
                                        [](char a, char b) { return lower(a) < lower(b); });
  });
  if (it != NAMED.end() && iequals(it->name, s)) return of_word(it->rgb);
  return std::nullopt;
}

// Each function is combined onto the running total with `then`, in the order written. Names are
// case-sensitive. An unknown name, a wrong argument count or a missing parenthesis refuses the
// whole list. An empty or space-only list gives a default-constructed Transform.
std::optional<Transform> transform_list(std::string_view s) {
  Transform total;
  skip_space(s);
  while (!s.empty()) {
    std::size_t open = s.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    const std::string_view name = trim(s.substr(0, open));
    // The arguments are the text between the '(' and the first ')' after it.
    const std::size_t close = s.find(')', open);
    if (close == std::string_view::npos) return std::nullopt;
    auto args = number_list(s.substr(open + 1, close - open - 1));
    if (!args) return std::nullopt;
    const std::vector<float>& a = *args;
    Transform t;
    // The six values are taken in SVG's a b c d e f order.
    if (name == "matrix" && a.size() == 6) {
      t = {a[0], a[1], a[2], a[3], a[4], a[5]};
    } else if (name == "translate" && (a.size() == 1 || a.size() == 2)) {
      t = Transform::translate(a[0], a.size() == 2 ? a[1] : 0.0f);
    } else if (name == "scale" && (a.size() == 1 || a.size() == 2)) {
      t = Transform::scale(a[0], a.size() == 2 ? a[1] : a[0]);
    } else if (name == "rotate" && (a.size() == 1 || a.size() == 3)) {
      // A rotation about (cx, cy) is composed as translate(cx, cy), then the rotation, then
      // translate(-cx, -cy), as SVG defines it.
      t = Transform::rotate_degrees(a[0]);
      if (a.size() == 3)
        t = then(Transform::translate(a[1], a[2]), then(t, Transform::translate(-a[1], -a[2])));
    } else if (name == "skewX" && a.size() == 1) {
      // Degrees are converted to radians; the tangent of the angle becomes the c entry for skewX
      // and the b entry for skewY.
      t = {1.0f, 0.0f, std::tan(a[0] * 0.017453292f), 1.0f, 0.0f, 0.0f};
    } else if (name == "skewY" && a.size() == 1) {
      t = {1.0f, std::tan(a[0] * 0.017453292f), 0.0f, 1.0f, 0.0f, 0.0f};
    } else {
      return std::nullopt;
    }
    total = then(total, t);
    // The parser continues after the ')'; functions may be separated by spaces and at most one
    // comma.
    s.remove_prefix(close + 1);
    skip_space_comma(s);
  }
  return total;
}

// Accepts "none" or one of the nine xMinYMin to xMaxYMax words, matched case-sensitively, then
// optionally "meet" (the default, slice false) or "slice". For example, "xMidYMax slice" gives
// Mid, Max and slice. An empty value is refused.
std::optional<AspectRatio> aspect_ratio(std::string_view s) {
  s = trim(s);
  AspectRatio r;
  const std::size_t space = s.find_first_of(" \t\n\r");
  std::string_view align = s.substr(0, space);
  std::string_view rest = space == std::string_view::npos ? std::string_view() : trim(s.substr(space));
  if (align == "none") {
    r.x = r.y = AspectRatio::Align::None;
  } else if (align.size() == 8 && align[0] == 'x' && align[4] == 'Y') {
    auto part = [](std::string_view p) -> std::optional<AspectRatio::Align> {
      if (p == "Min") return AspectRatio::Align::Min;
      if (p == "Mid") return AspectRatio::Align::Mid;
      if (p == "Max") return AspectRatio::Align::Max;
      return std::nullopt;
    };
    auto x = part(align.substr(1, 3)), y = part(align.substr(5, 3));
    if (!x || !y) return std::nullopt;
    r.x = *x;
    r.y = *y;
  } else {
    return std::nullopt;
  }
  if (rest == "slice") {
    r.slice = true;
  } else if (!rest.empty() && rest != "meet") {
    return std::nullopt;
  }
  return r;
}

// Converts the endpoint form of an SVG arc to its centre form, following the SVG implementation
// notes, and appends only Cubics, since `from` is already the current point of the path. Equal
// endpoints add nothing, and a zero or non-finite radius adds a straight Line.
void arc_to(Point from, float rx, float ry, float rotation_degrees, bool large, bool sweep, Point to,
            std::vector<Verb>& verbs, std::vector<Point>& points) {
  auto line = [&] {
    verbs.push_back(Verb::Line);
    points.push_back(to);
  };
  if (from == to) return;
  double a = std::fabs(double{rx}), b = std::fabs(double{ry});
  if (a == 0.0 || b == 0.0 || !std::isfinite(a) || !std::isfinite(b)) return line();
  const double phi = double{rotation_degrees} * std::numbers::pi / 180.0;
  const double cp = std::cos(phi), sp = std::sin(phi);
  // Half the chord from `to` to `from`, turned by -phi into the ellipse's own axes.
  const double dx = (double{from.x} - to.x) / 2.0, dy = (double{from.y} - to.y) / 2.0;
  const double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
  // lambda above 1 means the radii are too small to reach both ends, so they are scaled up until
  // the ends fit. For example, rx = ry = 1 from (0,0) to (4,0) gives x1 = -2 and lambda = 4, so
  // the radii become 2. Then num is 0, k is 0, and the centre is the midpoint (2,0): a half
  // circle.
  const double lambda = x1 * x1 / (a * a) + y1 * y1 / (b * b);
  if (lambda > 1.0) {
    a *= std::sqrt(lambda);
    b *= std::sqrt(lambda);
  }
  const double num = a * a * b * b - a * a * y1 * y1 - b * b * x1 * x1;
  const double den = a * a * y1 * y1 + b * b * x1 * x1;
  // The max(0, …) absorbs a slightly negative num left by rounding after the radii were scaled.
  double k = den == 0.0 ? 0.0 : std::sqrt(std::max(0.0, num / den));
  // Of the two possible centres, SVG picks this one by comparing the large-arc and sweep flags.
  if (large == sweep) k = -k;
  const double cx1 = k * a * y1 / b, cy1 = -k * b * x1 / a;
  const double cx = cp * cx1 - sp * cy1 + (double{from.x} + to.x) / 2.0;
  const double cy = sp * cx1 + cp * cy1 + (double{from.y} + to.y) / 2.0;
  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  // t1 is the angle of the start point on the ellipse scaled to a unit circle, and dt is the angle
  // from there to the end point. dt is then wrapped so that it is negative when sweep is 0 and
  // positive when sweep is 1.
  const double t1 = angle(1.0, 0.0, (x1 - cx1) / a, (y1 - cy1) / b);
  double dt = angle((x1 - cx1) / a, (y1 - cy1) / b, (-x1 - cx1) / a, (-y1 - cy1) / b);
  if (!sweep && dt > 0.0) dt -= 2.0 * std::numbers::pi;
  if (sweep && dt < 0.0) dt += 2.0 * std::numbers::pi;
  // If the arithmetic produced a non-finite centre or angle, the arc falls back to a straight
  // line.
  if (!std::isfinite(dt) || !std::isfinite(cx) || !std::isfinite(cy)) return line();
  // Each segment spans at most a quarter turn; the small epsilon keeps an exact quarter turn at
  // one segment instead of two. For example, dt = pi gives 2 segments.
  const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(dt) / (std::numbers::pi / 2.0) - 1e-9)));
  const double step = dt / segments;
  // For a quarter circle of radius r, alpha is 4/3 tan(pi/8), about 0.5523, so each control point
  // lies about 0.5523 r along the tangent from its end.
  const double alpha = 4.0 / 3.0 * std::tan(step / 4.0);
  // Gives the point on the rotated ellipse at parameter t and the derivative with respect to t;
  // scaled by alpha, the derivative is the control point offset.
  auto at = [&](double t, double& px, double& py, double& tx, double& ty) {
    const double ex = a * std::cos(t), ey = b * std::sin(t);
    px = cx + cp * ex - sp * ey;
    py = cy + sp * ex + cp * ey;
    const double dex = -a * std::sin(t), dey = b * std::cos(t);
    tx = cp * dex - sp * dey;
    ty = sp * dex + cp * dey;
  };
  double t = t1;
  for (int i = 0; i < segments; ++i) {
    double px0, py0, tx0, ty0, px1, py1, tx1, ty1;
    at(t, px0, py0, tx0, ty0);
    at(t + step, px1, py1, tx1, ty1);
    verbs.push_back(Verb::Cubic);
    // The first control point runs forward from the start tangent and the second runs back from
    // the end tangent.
    points.push_back({static_cast<float>(px0 + alpha * tx0), static_cast<float>(py0 + alpha * ty0)});
    points.push_back({static_cast<float>(px1 - alpha * tx1), static_cast<float>(py1 - alpha * ty1)});
    // The last segment ends exactly where the arc was asked to.
    points.push_back(i + 1 == segments ? to : Point{static_cast<float>(px1), static_cast<float>(py1)});
    t += step;
  }
}

// Reads SVG path data and stops silently at the first thing it cannot read, keeping everything
// before it. A letter sets the command. Numbers without a letter repeat the last command, except
// that after M or m they are lines and after Z nothing may follow. Reflections for S and T need
// current, start, last_control and previous to carry across commands.
void path_data(std::string_view d, std::vector<Verb>& verbs, std::vector<Point>& points) {
  Point current{}, start{};
  Point last_control{};  // reflected by S and T
  char previous = 0;
  char command = 0;
  // After z this is false again, so the next drawing command opens a new subpath with its own Move
  // at the start point.
  bool open = false;  // a subpath has been started
  // Arc flags are one character each and need no separator: in "a5 5 0 1110 10" the flags are 1
  // and 1, and the end point is (10,10).
  auto flag = [](std::string_view& s) -> std::optional<bool> {
    skip_space_comma(s);
    if (s.empty() || (s.front() != '0' && s.front() != '1')) return std::nullopt;
    const bool f = s.front() == '1';
    s.remove_prefix(1);
    return f;
  };
  auto cubic = [&](Point c1, Point c2, Point to) {
    verbs.push_back(Verb::Cubic);
    points.push_back(c1);
    points.push_back(c2);
    points.push_back(to);
  };
  for (;;) {
    skip_space(d);
    if (d.empty()) return;
    const char c = d.front();
    // Any letter is taken as a command; unknown ones end the path in the default case below.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      command = c;
      d.remove_prefix(1);
    } else if (command == 0) {
      return;
    } else if (command == 'M') {
      command = 'L';  // numbers after a move are lines
    } else if (command == 'm') {
      command = 'l';
    } else if (command == 'Z' || command == 'z') {
      return;
    }
    // Lowercase means relative. The base is fixed at the current point when the command starts, so
    // every point of one c is relative to the same start.
    const bool rel = command >= 'a';
    const Point base = rel ? current : Point{};
    // Reads a point into `p`; on failure the path ends, so what was read
    // of it does not matter.
    auto pt = [&](Point& p) {
      if (!next_number(d, p.x) || !next_number(d, p.y)) return false;
      p.x += base.x;
      p.y += base.y;
      return true;
    };
    // Drawing before any move starts at the current point (0, 0).
    auto begin = [&] {
      if (!open) {
        verbs.push_back(Verb::Move);
        points.push_back(current);
        start = current;
        open = true;
      }
    };
    // Stays at zero for commands that are not curves; S and T also check `previous`, so this value
    // is used only after a curve.
    Point control{};
    switch (lower(command)) {
      case 'm': {
        // A move always adds a Move, even straight after another move.
        Point p;
        if (!pt(p)) return;
        verbs.push_back(Verb::Move);
        points.push_back(p);
        current = start = p;
        open = true;
        break;
      }
      case 'l': {
        Point p;
        if (!pt(p)) return;
        begin();
        verbs.push_back(Verb::Line);
        points.push_back(p);
        current = p;
        break;
      }
      case 'h': case 'v': {
        float v;
        if (!next_number(d, v)) return;
        begin();
        Point p = current;
        if (lower(command) == 'h') {
          p.x = v + (rel ? current.x : 0.0f);
        } else {
          p.y = v + (rel ? current.y : 0.0f);
        }
        verbs.push_back(Verb::Line);
        points.push_back(p);
        current = p;
        break;
      }
      case 'c': {
        Point c1, c2, p;
        if (!pt(c1) || !pt(c2) || !pt(p)) return;
        begin();
        cubic(c1, c2, p);
        control = c2;
        current = p;
        break;
      }
      case 's': {
        Point c2, p;
        if (!pt(c2) || !pt(p)) return;
        begin();
        // Reflects the previous second control point through the current point: at (10,0) after a
        // control point of (8,2), c1 becomes (12,-2). After any command other than c or s, c1 is
        // the current point.
        const char prev = lower(previous);
        const Point c1 = prev == 'c' || prev == 's' ? Point{2 * current.x - last_control.x, 2 * current.y - last_control.y}
                                                    : current;
        cubic(c1, c2, p);
        control = c2;
        current = p;
        break;
      }
      case 'q': case 't': {
        Point q, p;
        if (lower(command) == 'q') {
          if (!pt(q) || !pt(p)) return;
        } else {
          if (!pt(p)) return;
          const char prev = lower(previous);
          q = prev == 'q' || prev == 't' ? Point{2 * current.x - last_control.x, 2 * current.y - last_control.y}
                                         : current;
        }
        begin();
        // The quadratic's control point two thirds of the way from each end.
        cubic({current.x + 2.0f / 3.0f * (q.x - current.x), current.y + 2.0f / 3.0f * (q.y - current.y)},
              {p.x + 2.0f / 3.0f * (q.x - p.x), p.y + 2.0f / 3.0f * (q.y - p.y)}, p);
        // The quadratic's own control point is kept, not the cubic's, so a following t reflects
        // the point the text gave.
        control = q;
        current = p;
        break;
      }
      case 'a': {
        // Each argument is read only if the one before it was read; a missing one ends the path.
        auto rx = number(d);
        auto ry = rx ? number(d) : std::nullopt;
        auto rot = ry ? number(d) : std::nullopt;
        auto large = rot ? flag(d) : std::nullopt;
        auto sweep = large ? flag(d) : std::nullopt;
        Point p;
        if (!sweep || !pt(p)) return;
        begin();
        // The radii stay as written; only the end point is moved by the relative base.
        arc_to(current, *rx, *ry, *rot, *large, *sweep, p, verbs, points);
        current = p;
        break;
      }
      // Repeated closes add only one Close. Either way the current point goes back to the start of
      // the subpath.
      case 'z': {
        if (open) {
          verbs.push_back(Verb::Close);
          open = false;
        }
        current = start;
        break;
      }
      default:
        return;
    }
    // `previous` holds the command after the M-to-L switch, so numbers that repeat a move count as
    // lines here.
    last_control = control;
    previous = command;
    // Allows a comma after a command's last argument, before the next letter or number.
    skip_space_comma(d);
  }
}

}  // namespace tavrendol::export_::pdf
