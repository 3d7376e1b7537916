/*
 * Builds one SVG element's start tag at a time. `begin` names the element and drops the previous
 * element's attributes. Each attribute call appends its value to one shared buffer and records the
 * name together with the value's byte range. The write calls then sort the attributes by name and
 * emit them in a single append. A raw attribute stays open for the caller to append to until the
 * next attribute or write closes its range, and `close` emits the end tag on its own line.
 */
#include "export/svg/element.hpp"

#include <algorithm>

#include "export/svg/number.hpp"

namespace tavrendol::export_::svg {

void append_escaped(std::string& out, std::string_view text) {
  // Bytes before `done` are already copied, so each run between entities goes out in one append:
  // "a<b" becomes "a", then "&lt;", then "b" after the loop.
  std::size_t done = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::string_view entity;
    switch (text[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      default: continue;
    }
    out.append(text, done, i - done);
    out += entity;
    done = i + 1;
  }
  out.append(text, done);
}

void ElementWriter::begin(std::string_view name) {
  element_ = name;
  attributes_.clear();
  values_.clear();
  raw_open_ = false;
}

void ElementWriter::finish_raw() {
  if (!raw_open_) return;
  // The raw value ends wherever the caller stopped appending to `values_`.
  attributes_.back().end = values_.size();
  raw_open_ = false;
}

void ElementWriter::start(std::string_view name) {
  finish_raw();
  // The range starts empty at the buffer's end, and the value writer then moves `end` past what it
  // appended.
  const std::size_t at = values_.size();
  attributes_.push_back(Attribute{name, at, at});
}

void ElementWriter::text(std::string_view name, std::string_view value) {
  start(name);
  append_escaped(values_, value);
  attributes_.back().end = values_.size();
}

void ElementWriter::number(std::string_view name, float value) {
  start(name);
  numbers_.append(values_, value);
  attributes_.back().end = values_.size();
}

void ElementWriter::points(std::string_view name, std::span<const geom::Pos2> points) {
  start(name);
  numbers_.append_points(values_, points);
  attributes_.back().end = values_.size();
}

void ElementWriter::append_points(std::string& out, std::span<const geom::Pos2> points) {
  numbers_.append_points(out, points);
}

std::string& ElementWriter::raw(std::string_view name) {
  start(name);
  // Its end is set by `finish_raw`, so the caller must append to the returned buffer before
  // starting another attribute or writing.
  raw_open_ = true;
  return values_;
}

void ElementWriter::write_attributes(std::string& out) { write_start(out, false, {}); }

void ElementWriter::write_empty(std::string& out) { write_start(out, true, "/>"); }

void ElementWriter::write_open(std::string& out) { write_start(out, true, ">"); }

void ElementWriter::write_start(std::string& out, bool tag, std::string_view end) {
  finish_raw();
  // A handful of attributes per element: insertion sort, stable, so a name
  // given twice keeps its order.
  for (std::size_t i = 1; i < attributes_.size(); ++i) {
    Attribute a = attributes_[i];
    std::size_t j = i;
    for (; j > 0 && a.name < attributes_[j - 1].name; --j) attributes_[j] = attributes_[j - 1];
    attributes_[j] = a;
  }
  // The whole start tag in one piece: an export writes millions of them,
  // and appending each name, quote and value on its own cost more than
  // copying their bytes.
  std::size_t bytes = tag ? 1 + element_.size() + end.size() : end.size();
  // Each attribute adds a space, '=' and two quotes, which is 4 bytes beyond its name and value:
  // x="10" with its leading space takes 1 + 2 + 4 = 7 bytes.
  for (const Attribute& a : attributes_) bytes += a.name.size() + (a.end - a.begin) + 4;
  const std::size_t at = out.size();
  out.resize_and_overwrite(at + bytes, [&](char* p, std::size_t) {
    char* w = p + at;
    auto put = [&w](std::string_view s) { w = std::copy(s.begin(), s.end(), w); };
    if (tag) {
      *w++ = '<';
      put(element_);
    }
    for (const Attribute& a : attributes_) {
      *w++ = ' ';
      put(a.name);
      *w++ = '=';
      *w++ = '"';
      put(std::string_view(values_).substr(a.begin, a.end - a.begin));
      *w++ = '"';
    }
    put(end);
    return at + bytes;
  });
}

void ElementWriter::close(std::string& out, std::string_view name) {
  out += "\n</";
  out += name;
  out += '>';
}

}  // namespace tavrendol::export_::svg
