#include "export/pdf/plain_xml.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace tavrendol::export_::pdf {
namespace plain_xml {

namespace {

// What a byte may be in plain XML: white space between the parts of a tag,
// the first byte of a name, a later byte of a name, a byte that an
// attribute value may hold as it stands.
enum Class : std::uint8_t { SPACE = 1, NAME_START = 2, NAME = 4, VALUE = 8 };

constexpr std::array<std::uint8_t, 256> CLASSES = [] {
  std::array<std::uint8_t, 256> c{};
  for (int b = 0; b < 256; ++b) {
    const bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
    const bool digit = b >= '0' && b <= '9';
    std::uint8_t k = 0;
    if (b == ' ' || b == '\t' || b == '\n' || b == '\r') k |= SPACE;
    if (letter || b == '_' || b == ':') k |= NAME_START | NAME;
    if (digit || b == '-' || b == '.') k |= NAME;
    // A general parser rewrites references and line ends in values and
    // stops at a zero byte: values holding them are not plain.
    if (b != '&' && b != '<' && b != '\0' && b != '\t' && b != '\n' && b != '\r') k |= VALUE;
    c[static_cast<std::size_t>(b)] = k;
  }
  return c;
}();

bool is(char c, Class k) { return (CLASSES[static_cast<unsigned char>(c)] & k) != 0; }

// The checking pass: every position is tested against the end of the text.
class Checker {
 public:
  explicit Checker(std::string_view text) : s_(text) {}

  bool run(int max_depth) {
    space();
    if (!start_tag()) return false;
    if (!empty_) {
      depth_ = 1;
      if (depth_ > max_depth) return false;
      open_[0] = name_;
    } else if (max_depth < 1) {
      return false;
    }
    while (depth_ > 0) {
      // Text up to the next tag; a zero byte ends a general parser's reading.
      const char* p = s_.data() + at_;
      const char* const end = s_.data() + s_.size();
      while (p != end && *p != '<') {
        if (*p == '\0') return false;
        ++p;
      }
      at_ = static_cast<std::size_t>(p - s_.data());
      if (at_ + 1 >= s_.size()) return false;
      if (s_[at_ + 1] == '/') {
        at_ += 2;
        const std::string_view closed = name();
        if (closed != open_[static_cast<std::size_t>(depth_ - 1)]) return false;
        space();
        if (at_ >= s_.size() || s_[at_] != '>') return false;
        ++at_;
        --depth_;
        continue;
      }
      if (!start_tag()) return false;
      if (depth_ + 1 > max_depth) return false;
      if (!empty_) open_[static_cast<std::size_t>(depth_++)] = name_;
    }
    space();
    return at_ == s_.size();
  }

 private:
  void space() {
    while (at_ < s_.size() && is(s_[at_], SPACE)) ++at_;
  }

  // A name at the cursor; empty when none starts there.
  std::string_view name() {
    const std::size_t from = at_;
    if (at_ >= s_.size() || !is(s_[at_], NAME_START)) return {};
    ++at_;
    while (at_ < s_.size() && is(s_[at_], NAME)) ++at_;
    return s_.substr(from, at_ - from);
  }

  // "<name" and its attributes up to ">" or "/>".
  bool start_tag() {
    if (at_ >= s_.size() || s_[at_] != '<') return false;
    ++at_;
    name_ = name();
    if (name_.empty()) return false;
    for (;;) {
      if (at_ >= s_.size()) return false;
      const char c = s_[at_];
      if (c == '>' || c == '/') {
        empty_ = c == '/';
        if (empty_ && (++at_ >= s_.size() || s_[at_] != '>')) return false;
        ++at_;
        return true;
      }
      // An attribute follows white space.
      if (!is(c, SPACE)) return false;
      space();
      if (at_ < s_.size() && (s_[at_] == '>' || s_[at_] == '/')) continue;
      if (name().empty()) return false;
      space();
      if (at_ >= s_.size() || s_[at_] != '=') return false;
      ++at_;
      space();
      if (at_ >= s_.size() || (s_[at_] != '"' && s_[at_] != '\'')) return false;
      const char quote = s_[at_++];
      // Values are most of a page's bytes. The loop runs on locals: a byte
      // read through a char pointer may alias the members, which would
      // then be loaded and stored again for every byte.
      const char* p = s_.data() + at_;
      const char* const end = s_.data() + s_.size();
      while (p != end && *p != quote) {
        if (!is(*p, VALUE)) return false;
        ++p;
      }
      if (p == end) return false;
      at_ = static_cast<std::size_t>(p - s_.data()) + 1;
    }
  }

  std::string_view s_;
  std::size_t at_ = 0;
  int depth_ = 0;
  std::string_view name_;
  bool empty_ = false;
  std::array<std::string_view, 256> open_{};
};

}  // namespace

bool plain(std::string_view text, int max_depth) {
  // The open elements are kept on a fixed stack.
  if (max_depth > 256) return false;
  return Checker(text).run(max_depth);
}

bool next_attribute(std::string_view& attributes, std::string_view& name, std::string_view& value) {
  std::size_t i = 0;
  const std::size_t n = attributes.size();
  while (i < n && is(attributes[i], SPACE)) ++i;
  if (i == n) {
    attributes = {};
    return false;
  }
  const std::size_t from = i;
  while (is(attributes[i], NAME)) ++i;
  name = attributes.substr(from, i - from);
  while (attributes[i] != '"' && attributes[i] != '\'') ++i;
  const char quote = attributes[i++];
  const std::size_t end = attributes.find(quote, i);
  value = attributes.substr(i, end - i);
  attributes.remove_prefix(end + 1);
  return true;
}

Tag Cursor::start_tag() {
  // At "<" and a name: the text has been checked.
  Tag tag;
  std::size_t i = at_ + 1;
  const std::size_t from = i;
  while (is(text_[i], NAME)) ++i;
  tag.name = text_.substr(from, i - from);
  const std::size_t attributes = i;
  // To the closing ">", passing over quoted values whole.
  for (;;) {
    const char c = text_[i];
    if (c == '>') break;
    if (c == '"' || c == '\'') {
      i = text_.find(c, i + 1) + 1;
      continue;
    }
    ++i;
  }
  tag.empty = text_[i - 1] == '/';
  tag.attributes = text_.substr(attributes, i - (tag.empty ? 1 : 0) - attributes);
  at_ = i + 1;
  return tag;
}

Tag Cursor::root() {
  at_ = text_.find('<');
  return start_tag();
}

bool Cursor::next_child(Tag& tag) {
  at_ = text_.find('<', at_);
  if (text_[at_ + 1] == '/') {
    at_ = text_.find('>', at_) + 1;
    return false;
  }
  tag = start_tag();
  return true;
}

void Cursor::skip(const Tag& tag) {
  if (tag.empty) return;
  Tag child;
  for (std::size_t open = 1; open > 0;) {
    if (next_child(child)) {
      if (!child.empty) ++open;
    } else {
      --open;
    }
  }
}

}  // namespace plain_xml
}  // namespace tavrendol::export_::pdf
