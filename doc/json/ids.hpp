#pragma once
// JSON forms of identifiers and digests: strings holding their text forms,
// as values and as map keys.
//
// An identifier that is not a string fails with the type error expecting
// "a block id, spelled \"b7\"" (the kind word and letter of its kind); a
// string that names no identifier of the kind fails with the BadId message,
// "\"p3\" does not name a block id". A digest that is not a string fails with
// the type error expecting "a string"; a string of the wrong length or with a
// non-hexadecimal character with "expected 64 hex bytes, received {}" or
// "invalid hex character: …". Refusals of values are placed right after the
// string, refusals of keys where the map stops after the key.

#include <charconv>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "doc/hash.hpp"
#include "doc/id.hpp"
#include "doc/json/codec.hpp"

namespace tavrendol::doc::json {

template <class K>
struct Codec<Id<K>> {
  // "a block id, spelled \"b7\""
  static const std::string& expecting() {
    static const std::string text = fmt::format("a {} id, spelled \"{}7\"", K::word, K::letter);
    return text;
  }

  static void write(Writer& w, Id<K> value) {
    Text t(value);
    w.open_string();
    w.raw(t.view());
    w.close_string();
  }
  static bool read(Reader& r, Id<K>& out) {
    std::string_view text;
    if (!r.read_str(text, expecting())) return false;
    auto number = parse_id_number(text, K::letter, K::word);
    if (!number) return r.fail_here(number.error().message());
    out = Id<K>(*number);
    return true;
  }

  static void write_key(Writer& w, Id<K> key) { w.plain_key(Text(key).view()); }
  static bool read_key(Reader& r, std::string_view text, Id<K>& out) {
    auto number = parse_id_number(text, K::letter, K::word);
    if (!number) return r.fail(number.error().message());
    out = Id<K>(*number);
    return true;
  }

 private:
  // The text form without allocating: the letter and up to ten digits.
  struct Text {
    explicit Text(Id<K> value) noexcept {
      buf[0] = K::letter;
      end = std::to_chars(buf + 1, buf + sizeof buf, value.value).ptr;
    }
    std::string_view view() const noexcept { return {buf, static_cast<std::size_t>(end - buf)}; }
    char buf[12];
    char* end;
  };
};

template <class K>
struct Codec<Hash<K>> {
  static constexpr std::string_view expecting = "a string";

  static void write(Writer& w, const Hash<K>& value) {
    char text[64];
    hex(value, text);
    w.open_string();
    w.raw(std::string_view(text, 64));
    w.close_string();
  }
  static bool read(Reader& r, Hash<K>& out) {
    std::string_view text;
    if (!r.read_str(text, expecting)) return false;
    auto bytes = parse_hex(text);
    if (!bytes) return r.fail_here(std::move(bytes.error()));
    out.bytes = *bytes;
    return true;
  }

  static void write_key(Writer& w, const Hash<K>& key) {
    char text[64];
    hex(key, text);
    w.plain_key(std::string_view(text, 64));
  }
  static bool read_key(Reader& r, std::string_view text, Hash<K>& out) {
    auto bytes = parse_hex(text);
    if (!bytes) return r.fail(std::move(bytes.error()));
    out.bytes = *bytes;
    return true;
  }

 private:
  static void hex(const Hash<K>& value, char* out) noexcept {
    constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < 32; ++i) {
      out[2 * i] = digits[value.bytes[i] >> 4];
      out[2 * i + 1] = digits[value.bytes[i] & 0xF];
    }
  }
};

}  // namespace tavrendol::doc::json
