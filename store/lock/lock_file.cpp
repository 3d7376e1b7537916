#include "store/lock/lock_file.hpp"

#include <charconv>
#include <limits>
#include <string_view>

#include "base/utf8.hpp"

namespace tavrendol::store::lock {

std::string lock_file_text(const LockHolder& holder) {
  char pid[16];
  char since[24];
  auto p = std::to_chars(pid, pid + sizeof pid, holder.pid);
  auto s = std::to_chars(since, since + sizeof since, holder.since);
  std::string text = "{\"pid\":";
  text.append(pid, p.ptr);
  text += ",\"since\":";
  text.append(since, s.ptr);
  text += "}\n";
  return text;
}

namespace {

// A strict JSON reader just large enough for the lock file: it checks the
// whole text as JSON (skipping members it does not need) and takes the two
// unsigned integers.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<LockHolder> holder() {
    skip_space();
    std::optional<LockHolder> out;
    if (eat('{'))
      out = object();
    else if (eat('['))
      out = array();
    if (!out) return std::nullopt;
    skip_space();
    if (at_ != text_.size()) return std::nullopt;
    return out;
  }

 private:
  static constexpr int DEPTH_LIMIT = 128;

  std::optional<LockHolder> object() {
    std::optional<std::uint64_t> pid;
    std::optional<std::uint64_t> since;
    skip_space();
    if (!eat('}')) {
      for (;;) {
        skip_space();
        std::string key;
        if (!string(&key)) return std::nullopt;
        skip_space();
        if (!eat(':')) return std::nullopt;
        skip_space();
        if (key == "pid" || key == "since") {
          auto& slot = key == "pid" ? pid : since;
          if (slot) return std::nullopt;
          slot = unsigned_integer();
          if (!slot) return std::nullopt;
        } else if (!value(1)) {
          return std::nullopt;
        }
        skip_space();
        if (eat('}')) break;
        if (!eat(',')) return std::nullopt;
      }
    }
    if (!pid || !since || *pid > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return LockHolder{static_cast<std::uint32_t>(*pid), *since};
  }

  std::optional<LockHolder> array() {
    skip_space();
    auto pid = unsigned_integer();
    if (!pid || *pid > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    skip_space();
    if (!eat(',')) return std::nullopt;
    skip_space();
    auto since = unsigned_integer();
    if (!since) return std::nullopt;
    skip_space();
    if (!eat(']')) return std::nullopt;
    return LockHolder{static_cast<std::uint32_t>(*pid), *since};
  }

  // A JSON number that is a non-negative integer fitting 64 bits; a fraction,
  // an exponent or a minus sign makes it something else.
  std::optional<std::uint64_t> unsigned_integer() {
    std::size_t start = at_;
    if (!number()) return std::nullopt;
    std::string_view digits = text_.substr(start, at_ - start);
    std::uint64_t n = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return std::nullopt;
    return n;
  }

  bool value(int depth) {
    if (depth > DEPTH_LIMIT || at_ == text_.size()) return false;
    char c = text_[at_];
    if (c == '"') return string(nullptr);
    if (c == '{') {
      ++at_;
      skip_space();
      if (eat('}')) return true;
      for (;;) {
        skip_space();
        if (!string(nullptr)) return false;
        skip_space();
        if (!eat(':')) return false;
        skip_space();
        if (!value(depth + 1)) return false;
        skip_space();
        if (eat('}')) return true;
        if (!eat(',')) return false;
      }
    }
    if (c == '[') {
      ++at_;
      skip_space();
      if (eat(']')) return true;
      for (;;) {
        skip_space();
        if (!value(depth + 1)) return false;
        skip_space();
        if (eat(']')) return true;
        if (!eat(',')) return false;
      }
    }
    if (c == 't') return word("true");
    if (c == 'f') return word("false");
    if (c == 'n') return word("null");
    return number();
  }

  bool number() {
    eat('-');
    if (eat('0')) {
    } else if (digit()) {
      while (digit()) {
      }
    } else {
      return false;
    }
    if (eat('.')) {
      if (!digit()) return false;
      while (digit()) {
      }
    }
    if (eat('e') || eat('E')) {
      if (!eat('+')) eat('-');
      if (!digit()) return false;
      while (digit()) {
      }
    }
    return true;
  }

  // A string; its text, escapes resolved, goes to `out` when given.
  bool string(std::string* out) {
    if (!eat('"')) return false;
    for (;;) {
      if (at_ == text_.size()) return false;
      auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c != '\\') {
        if (out) out->push_back(static_cast<char>(c));
        ++at_;
        continue;
      }
      ++at_;
      if (at_ == text_.size()) return false;
      char e = text_[at_++];
      char plain = 0;
      switch (e) {
        case '"': plain = '"'; break;
        case '\\': plain = '\\'; break;
        case '/': plain = '/'; break;
        case 'b': plain = '\b'; break;
        case 'f': plain = '\f'; break;
        case 'n': plain = '\n'; break;
        case 'r': plain = '\r'; break;
        case 't': plain = '\t'; break;
        case 'u': {
          auto ch = escaped_char();
          if (!ch) return false;
          if (out) base::utf8::append(*out, *ch);
          continue;
        }
        default: return false;
      }
      if (out) out->push_back(plain);
    }
  }

  // The char of a \u escape (the "\u" already read), joining a surrogate pair.
  std::optional<char32_t> escaped_char() {
    auto hi = hex4();
    if (!hi) return std::nullopt;
    if (*hi >= 0xDC00 && *hi <= 0xDFFF) return std::nullopt;
    if (*hi < 0xD800 || *hi > 0xDBFF) return *hi;
    if (!eat('\\') || !eat('u')) return std::nullopt;
    auto lo = hex4();
    if (!lo || *lo < 0xDC00 || *lo > 0xDFFF) return std::nullopt;
    return 0x10000 + ((*hi - 0xD800) << 10) + (*lo - 0xDC00);
  }

  std::optional<char32_t> hex4() {
    if (text_.size() - at_ < 4) return std::nullopt;
    char32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = text_[at_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<char32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<char32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<char32_t>(c - 'A' + 10);
      else
        return std::nullopt;
    }
    return v;
  }

  bool word(std::string_view w) {
    if (!text_.substr(at_).starts_with(w)) return false;
    at_ += w.size();
    return true;
  }

  bool digit() {
    if (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      ++at_;
      return true;
    }
    return false;
  }

  bool eat(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  void skip_space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<LockHolder> parse_lock_file(std::span<const std::uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!base::utf8::is_valid(text)) return std::nullopt;
  return Reader(text).holder();
}

}  // namespace tavrendol::store::lock
