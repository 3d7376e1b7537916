#include "paint/image.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/utf8.hpp"

namespace tavrendol::paint {
namespace {

constexpr std::uint8_t PNG_SIGNATURE[8] = {137, 80, 78, 71, 13, 10, 26, 10};

std::uint32_t read_be32(std::span<const std::uint8_t> b, std::size_t at) noexcept {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 |
         std::uint32_t{b[at + 3]};
}

// Each byte that starts no valid sequence becomes U+FFFD.
std::string lossy_utf8(std::span<const std::uint8_t> b) {
  std::string_view bytes(reinterpret_cast<const char*>(b.data()), b.size());
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    base::Decoded d = base::decode(bytes, i);
    base::append(out, d.ch);
    i += d.length;
  }
  return out;
}

bool is_xml_space(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Resolves the predefined entities and character references of an attribute
// value; a reference that does not resolve is kept as written.
std::string unescape(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] != '&') {
      out += raw[i++];
      continue;
    }
    std::size_t semi = raw.find(';', i);
    if (semi == std::string_view::npos) {
      out.append(raw.substr(i));
      break;
    }
    std::string_view ref = raw.substr(i + 1, semi - i - 1);
    std::optional<char32_t> ch;
    if (ref == "lt") ch = U'<';
    else if (ref == "gt") ch = U'>';
    else if (ref == "amp") ch = U'&';
    else if (ref == "apos") ch = U'\'';
    else if (ref == "quot") ch = U'"';
    else if (ref.size() > 1 && ref[0] == '#') {
      std::string_view digits = ref.substr(1);
      int base = 10;
      if (digits[0] == 'x') {
        digits.remove_prefix(1);
        base = 16;
      }
      std::uint32_t v = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
      bool scalar = v != 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF);
      if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty() && scalar) ch = v;
    }
    if (ch) {
      base::append(out, *ch);
    } else {
      out.append(raw.substr(i, semi - i + 1));
    }
    i = semi + 1;
  }
  return out;
}

struct Attribute {
  std::string_view name;
  std::string_view raw_value;
};

// The attributes of a start tag's inside (after its name). Malformed pieces
// are skipped, as a lenient reader would.
std::vector<Attribute> attributes(std::string_view s) {
  std::vector<Attribute> out;
  std::size_t i = 0;
  auto skip_space = [&] {
    while (i < s.size() && is_xml_space(s[i])) ++i;
  };
  while (true) {
    skip_space();
    if (i >= s.size()) break;
    std::size_t name_start = i;
    while (i < s.size() && !is_xml_space(s[i]) && s[i] != '=') ++i;
    std::string_view name = s.substr(name_start, i - name_start);
    skip_space();
    if (i >= s.size() || s[i] != '=' || name.empty()) {
      if (i < s.size() && s[i] == '=') ++i;  // a value without a name
      continue;
    }
    ++i;
    skip_space();
    if (i >= s.size()) break;
    char quote = s[i];
    if (quote != '"' && quote != '\'') {
      while (i < s.size() && !is_xml_space(s[i])) ++i;
      continue;
    }
    std::size_t close = s.find(quote, i + 1);
    if (close == std::string_view::npos) break;
    out.push_back({name, s.substr(i + 1, close - i - 1)});
    i = close + 1;
  }
  return out;
}

// The index of the '>' that closes the markup starting at `from`, quoted
// text skipped; npos when the text ends first. A declaration such as a
// DOCTYPE (`bracketed`) may hold an internal subset in square brackets,
// inside which '>' does not close it.
std::size_t markup_end(std::string_view text, std::size_t from, bool bracketed) noexcept {
  char quote = 0;
  int depth = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (bracketed && c == '[') {
      ++depth;
    } else if (bracketed && c == ']') {
      if (depth > 0) --depth;
    } else if (c == '>' && depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

// The inside of the first start (or empty-element) tag named `wanted`, after
// the name: comments, CDATA, declarations, processing instructions and end
// tags are passed over; nothing when the text ends first.
std::optional<std::string_view> first_tag(std::string_view text, std::string_view wanted) {
  constexpr auto npos = std::string_view::npos;
  std::size_t pos = 0;
  while (true) {
    std::size_t lt = text.find('<', pos);
    if (lt == npos) return std::nullopt;
    std::string_view rest = text.substr(lt);
    std::size_t end;
    if (rest.starts_with("<!--")) {
      end = text.find("-->", lt + 4);
      if (end == npos) return std::nullopt;
      pos = end + 3;
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      end = text.find("]]>", lt + 9);
      if (end == npos) return std::nullopt;
      pos = end + 3;
      continue;
    }
    if (rest.starts_with("<?")) {
      end = text.find("?>", lt + 2);
      if (end == npos) return std::nullopt;
      pos = end + 2;
      continue;
    }
    end = rest.starts_with("<!") ? markup_end(text, lt + 2, true) : markup_end(text, lt + 1, false);
    if (end == npos) return std::nullopt;
    pos = end + 1;
    if (rest.starts_with("<!") || rest.starts_with("</")) continue;

    std::string_view inside = text.substr(lt + 1, end - lt - 1);
    if (inside.ends_with('/')) inside.remove_suffix(1);
    std::size_t name_end = 0;
    while (name_end < inside.size() && !is_xml_space(inside[name_end]) && inside[name_end] != '/') ++name_end;
    if (inside.substr(0, name_end) == wanted) return inside.substr(name_end);
  }
}

std::optional<std::string> attribute(const std::vector<Attribute>& attrs, std::string_view name) {
  for (const Attribute& a : attrs)
    if (a.name == name) return unescape(a.raw_value);
  return std::nullopt;
}

// The numbers of a viewBox: pieces between white space and commas, those
// that do not read as numbers skipped.
std::vector<float> view_box_numbers(std::string_view value) {
  std::vector<float> numbers;
  std::size_t start = 0;
  auto piece = [&](std::size_t end) {
    if (auto v = parse_f32(value.substr(start, end - start))) numbers.push_back(*v);
  };
  base::for_each_char(value, [&](char32_t ch, std::size_t offset) {
    if (ch == U',' || base::is_white_space(ch)) {
      piece(offset);
      start = offset + base::encode(ch).size();
    }
  });
  piece(value.size());
  return numbers;
}

// Whether a decimal number (digits, an optional fraction, an optional
// exponent; no sign) is at least 1 in magnitude: the power of ten of its first
// significant digit, counted with the exponent, is not negative. Exponents of
// any length count: "1e-400" is below 1 and "0.001e400" above, whatever the
// sign of the exponent alone says.
bool at_least_one(std::string_view s) noexcept {
  std::size_t e = s.find_first_of("eE");
  std::string_view mantissa = s.substr(0, e);
  std::string_view fraction;
  if (std::size_t dot = mantissa.find('.'); dot != std::string_view::npos) {
    fraction = mantissa.substr(dot + 1);
    mantissa = mantissa.substr(0, dot);
  }
  // The power of ten of the first significant digit, before the exponent.
  std::int64_t power;
  if (std::size_t first = mantissa.find_first_not_of('0'); first != std::string_view::npos) {
    power = static_cast<std::int64_t>(mantissa.size() - first) - 1;
  } else if (std::size_t f = fraction.find_first_not_of('0'); f != std::string_view::npos) {
    power = -static_cast<std::int64_t>(f) - 1;
  } else {
    return false;  // zero
  }
  if (e == std::string_view::npos) return power >= 0;
  std::string_view exponent = s.substr(e + 1);
  bool exponent_negative = false;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    exponent_negative = exponent[0] == '-';
    exponent.remove_prefix(1);
  }
  // Texts are far shorter than this bound, so a saturated exponent still
  // outweighs any digit count.
  constexpr std::int64_t BOUND = std::int64_t{1} << 40;
  std::int64_t magnitude = 0;
  for (char c : exponent) {
    magnitude = std::min(BOUND, magnitude * 10 + (c - '0'));
  }
  return power + (exponent_negative ? -magnitude : magnitude) >= 0;
}

}  // namespace

std::string_view message(SizeError error) noexcept {
  switch (error) {
    case SizeError::NoSvgElement: return "the SVG source has no svg element";
    case SizeError::BadPngHeader: return "the PNG header is missing or gives no size";
    case SizeError::NotPositive: return "the image size is not positive";
  }
  return "";
}

std::optional<float> parse_f32(std::string_view text) noexcept {
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // A second sign, a hexadecimal form or nan(…) is not a number here.
  if (s.empty() || s[0] == '+' || s[0] == '-' || s.find('(') != std::string_view::npos) return std::nullopt;
  float v = 0.0f;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (end != s.data() + s.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // The number is beyond the float range on one side or the other:
    // overflow reads as infinity, underflow as zero.
    v = at_least_one(s) ? std::numeric_limits<float>::infinity() : 0.0f;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -v : v;
}

std::optional<float> parse_length(std::string_view text) {
  std::string_view t = base::trim(text);
  if (t.ends_with('%')) return std::nullopt;
  std::size_t n = 0;
  while (n < t.size()) {
    char c = t[n];
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e')) break;
    ++n;
  }
  return parse_f32(t.substr(0, n));
}

SizeResult png_intrinsic_size(std::span<const std::uint8_t> b) noexcept {
  if (b.size() < 24) return std::unexpected(SizeError::BadPngHeader);
  for (std::size_t i = 0; i < 8; ++i)
    if (b[i] != PNG_SIGNATURE[i]) return std::unexpected(SizeError::BadPngHeader);
  std::uint32_t w = read_be32(b, 16);
  std::uint32_t h = read_be32(b, 20);
  if (w == 0 || h == 0) return std::unexpected(SizeError::BadPngHeader);
  return geom::Vec2{static_cast<float>(w), static_cast<float>(h)};
}

SizeResult svg_intrinsic_size(std::span<const std::uint8_t> bytes) { return svg_intrinsic_size(lossy_utf8(bytes)); }

SizeResult svg_intrinsic_size(std::string_view text) {
  if (!base::is_valid(text)) {
    return svg_intrinsic_size(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  }
  std::optional<std::string_view> tag = first_tag(text, "svg");
  if (!tag) return std::unexpected(SizeError::NoSvgElement);
  std::vector<Attribute> attrs = attributes(*tag);

  geom::Vec2 size{1.0f, 1.0f};
  std::optional<std::vector<float>> view_box;
  if (auto value = attribute(attrs, "viewBox")) view_box = view_box_numbers(*value);
  if (view_box && view_box->size() == 4) {
    size = {(*view_box)[2], (*view_box)[3]};
  } else {
    std::optional<float> w, h;
    if (auto value = attribute(attrs, "width")) w = parse_length(*value);
    if (auto value = attribute(attrs, "height")) h = parse_length(*value);
    if (w && h) size = {*w, *h};
  }
  // NaN is no more a size than zero is.
  if (!(size.x > 0.0f) || !(size.y > 0.0f)) return std::unexpected(SizeError::NotPositive);
  return size;
}

SizeResult image_intrinsic_size(const doc::Asset& asset) {
  if (asset.kind() == doc::Asset::Kind::Png) return png_intrinsic_size(asset.payload());
  // Reading an SVG source takes time in proportion to its bytes (up to
  // megabytes), and every frame asks again for every picture it draws,
  // however many records name the same asset. The answer depends on the
  // bytes alone, so it is kept by digest. Bounded without bookkeeping:
  // reaching the bound empties the table before the next answer is kept.
  constexpr std::size_t KEPT = 1024;
  static thread_local std::unordered_map<doc::AssetHash, SizeResult> kept;
  if (auto it = kept.find(asset.hash()); it != kept.end()) return it->second;
  SizeResult size = svg_intrinsic_size(asset.payload());
  if (kept.size() >= KEPT) kept.clear();
  kept.emplace(asset.hash(), size);
  return size;
}

}  // namespace tavrendol::paint
