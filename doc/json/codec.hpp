#pragma once
// Codecs: how one C++ type is written to and read from document text.
//
// A codec is a class with two static functions:
//
//   static void write(Writer& w, const T& value);
//   static bool read(Reader& r, T& out);   // false: the reader holds the error
//
// `Codec<T>` is the codec of T, specialised per type; records state theirs with
// `Record` (record.hpp), enumerations with `UnitEnum`. Where one type is
// written in more than one way (an optional width that refuses 0, say), a
// field names another codec explicitly (`NonZero`, `Optional<NonZero>`, …).
// `read` is handed a default-constructed `out`: a record's fields that the
// text leaves out keep their defaults that way. After a failed read `out` is
// unspecified; it is dropped with the whole read.
//
// A key codec turns map keys into text and back:
//
//   static void write_key(Writer& w, const K& key);   // the key and its ':'
//   static bool read_key(Reader& r, std::string_view text, K& out);
//
// `read_key` gets the key text with its escapes resolved; it refuses a text
// with an unplaced error (`r.fail(message)`): the map places it where reading
// stopped.
//
// Codecs given here: integers of every width (expecting "u8" … "i64"), bool
// ("a boolean"), std::string ("a string"), std::optional (null is absent),
// std::vector ("a sequence"), std::pair ("a tuple of size 2"),
// std::shared_ptr<const T> (the record behind it), std::map and PersistentMap
// with a key codec ("a map"; a key met again replaces the earlier entry), `NonZero` unsigned
// integers, `UnitEnum` enumerations.

#include <algorithm>
#include <array>
#include <iterator>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/resident.hpp"
#include "doc/json/reader.hpp"
#include "doc/persistent_map.hpp"
#include "doc/record_blocks.hpp"
#include "doc/json/writer.hpp"

namespace tavrendol::doc::json {

template <class T>
struct Codec;

template <class C, class T>
concept CodecOf = requires(Writer& w, Reader& r, const T& value, T& out) {
  C::write(w, value);
  { C::read(r, out) } -> std::same_as<bool>;
};

template <class C, class K>
concept KeyCodecOf = requires(Writer& w, Reader& r, const K& key, K& out, std::string_view text) {
  C::write_key(w, key);
  { C::read_key(r, text, out) } -> std::same_as<bool>;
};

// ---- Integers ----------------------------------------------------------------------

template <class I>
concept PlainInteger = std::same_as<I, signed char> || std::same_as<I, short> || std::same_as<I, int> ||
                       std::same_as<I, long> || std::same_as<I, long long> || std::same_as<I, unsigned char> ||
                       std::same_as<I, unsigned short> || std::same_as<I, unsigned int> ||
                       std::same_as<I, unsigned long> || std::same_as<I, unsigned long long>;

// "u8", "u16", "u32", "u64", "i8", "i16", "i32", "i64".
template <PlainInteger I>
constexpr std::string_view integer_name() noexcept {
  constexpr bool s = std::is_signed_v<I>;
  switch (sizeof(I)) {
    case 1: return s ? "i8" : "u8";
    case 2: return s ? "i16" : "u16";
    case 4: return s ? "i32" : "u32";
    default: return s ? "i64" : "u64";
  }
}

template <PlainInteger I>
struct Codec<I> {
  static constexpr std::string_view expecting = integer_name<I>();
  static void write(Writer& w, I value) { w.integer(value); }
  static bool read(Reader& r, I& out) { return r.read_integer(out, expecting); }
};

// An unsigned integer that is never 0 ("a nonzero u32"): 0, a negative
// integer or one beyond the type fails with the value error, a float with the
// type error.
struct NonZero {
  template <class U>
  static void write(Writer& w, U value) {
    w.integer(value);
  }
  template <class U>
  static bool read(Reader& r, U& out) {
    static_assert(std::is_unsigned_v<U>);
    static const std::string expecting = "a nonzero " + std::string(integer_name<U>());
    Number n;
    if (!r.read_number(n, expecting)) return false;
    switch (n.kind) {
      case Number::Kind::Unsigned:
        if (n.u != 0 && n.u <= std::numeric_limits<U>::max()) {
          out = static_cast<U>(n.u);
          return true;
        }
        (void)r.invalid_value(Unexpected::unsigned_(n.u), expecting);
        break;
      case Number::Kind::Signed: (void)r.invalid_value(Unexpected::signed_(n.i), expecting); break;
      case Number::Kind::Float: (void)r.invalid_type(Unexpected::float_(n.f), expecting); break;
    }
    r.fix_position();
    return false;
  }
};

// ---- Booleans and strings --------------------------------------------------------

template <>
struct Codec<bool> {
  static void write(Writer& w, bool value) { w.boolean(value); }
  static bool read(Reader& r, bool& out) { return r.read_bool(out); }
};

template <>
struct Codec<std::string> {
  static void write(Writer& w, const std::string& value) { w.string(value); }
  static bool read(Reader& r, std::string& out) { return r.read_string(out); }
};

// ---- Wrappers ----------------------------------------------------------------------

// null for absent; the value by codec C otherwise.
template <class C>
struct Optional {
  // The codec of the value when present.
  using Inner = C;

  template <class T>
  static void write(Writer& w, const std::optional<T>& value) {
    if (value) {
      C::write(w, *value);
    } else {
      w.null();
    }
  }
  template <class T>
  static bool read(Reader& r, std::optional<T>& out) {
    bool present = false;
    T inner{};
    if (!r.read_option(present, [&] { return C::read(r, inner); })) return false;
    if (present) {
      out = std::move(inner);
    } else {
      out.reset();
    }
    return true;
  }
};

template <class T>
struct Codec<std::optional<T>> : Optional<Codec<T>> {};

// An array of values by codec C, in order.
template <class C>
struct Sequence {
  // The codec of each element.
  using Inner = C;

  template <class T>
  static void write(Writer& w, const std::vector<T>& values) {
    w.begin_array();
    for (const T& v : values) {
      w.element();
      C::write(w, v);
    }
    w.end_array();
  }
  template <class T>
  static bool read(Reader& r, std::vector<T>& out) {
    out.clear();
    // A long list (a clipboard of many records) takes its pages a stretch
    // at a time rather than one fault per page.
    base::ResidentAhead ahead;
    return r.read_seq("a sequence", [&](SeqAccess& seq) {
      for (;;) {
        switch (seq.next()) {
          case Step::End: return true;
          case Step::Fail: return false;
          case Step::Item: break;
        }
        base::append_ahead(out, 1, ahead);
        T& v = out.emplace_back();
        if (!C::read(r, v)) return false;
      }
    });
  }
};

template <class T>
struct Codec<std::vector<T>> : Sequence<Codec<T>> {};

// A shared record: written as the record, read into a new record of its own.
template <class C>
struct Shared {
  template <class T>
  static void write(Writer& w, const std::shared_ptr<const T>& value) {
    if (value) {
      C::write(w, *value);
    } else {
      C::write(w, T{});
    }
  }
  template <class T>
  static bool read(Reader& r, std::shared_ptr<const T>& out) {
    auto made = std::make_shared<T>();
    if (!C::read(r, *made)) return false;
    out = std::move(made);
    return true;
  }
  // As above, the record placed in `blocks`: for maps of many records.
  template <class T>
  static bool read(Reader& r, std::shared_ptr<const T>& out, RecordBlocks<T>& blocks) {
    if (!C::read(r, blocks.emplace())) return false;
    out = blocks.last();
    return true;
  }
};

template <class T>
struct Codec<std::shared_ptr<const T>> : Shared<Codec<T>> {};

// The record a shared pointer holds; void for other values.
template <class V>
struct SharedRecord {
  using type = void;
};
template <class T>
struct SharedRecord<std::shared_ptr<const T>> {
  using type = T;
};

// An object whose keys are written and read by key codec KC and whose values
// by codec VC, in the map's order. A key read again replaces the earlier
// entry; a key codec's refusal is placed where reading stopped after the key.
template <class KC, class VC>
struct MapOf {
  // Text written by this system comes in key order: append at the end.
  template <class K, class V, class Cmp, class A>
  static void insert(std::map<K, V, Cmp, A>& out, K&& key, V&& value) {
    out.insert_or_assign(out.end(), std::move(key), std::move(value));
  }

  static constexpr std::string_view expecting = "a map";

  template <class Map>
  static void write(Writer& w, const Map& map) {
    w.begin_object();
    for (const auto& [key, value] : map) {
      KC::write_key(w, key);
      VC::write(w, value);
    }
    w.end_object();
  }
  // A persistent map is bulk-loaded: entries are gathered, put in key order
  // when the text was not (a repeated key keeps its last value, as inserting
  // one by one would), and the tree is built once.
  template <class K, class V, std::size_t Cap>
  static bool read(Reader& r, PersistentMap<K, V, Cap>& out) {
    out.clear();
    std::vector<std::pair<K, V>> entries;
    bool ascending = true;
    // Shared records of a map are made in blocks (a repeated key's record
    // that is dropped keeps its place there).
    using E = typename SharedRecord<V>::type;
    constexpr bool in_blocks = !std::is_void_v<E> && requires(V& v, RecordBlocks<E>& b) { VC::read(r, v, b); };
    [[maybe_unused]] std::conditional_t<in_blocks, RecordBlocks<E>, std::monostate> blocks;
    const bool ok = r.read_map(expecting, [&](MapAccess& map) {
      return map.each_key([&](std::string_view text) {
        K key{};
        if (!KC::read_key(r, text, key)) return false;
        if (!map.colon()) return false;
        V value{};
        if constexpr (in_blocks) {
          if (!VC::read(r, value, blocks)) return false;
        } else {
          if (!VC::read(r, value)) return false;
        }
        if (!entries.empty() && !(entries.back().first < key)) ascending = false;
        entries.emplace_back(std::move(key), std::move(value));
        return true;
      });
    });
    if (!ok) return false;
    if (!ascending) {
      std::stable_sort(entries.begin(), entries.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      // Of each run of equal keys the last one stays.
      auto kept = entries.begin();
      for (auto it = entries.begin(); it != entries.end(); ++it) {
        const auto next = std::next(it);
        if (next != entries.end() && !(it->first < next->first)) continue;
        if (kept != it) *kept = std::move(*it);
        ++kept;
      }
      entries.erase(kept, entries.end());
    }
    out.assign_sorted(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    return true;
  }

  template <class Map>
  static bool read(Reader& r, Map& out) {
    using K = typename Map::key_type;
    using V = typename Map::mapped_type;
    out.clear();
    return r.read_map(expecting, [&](MapAccess& map) {
      return map.each_key([&](std::string_view text) {
        K key{};
        if (!KC::read_key(r, text, key)) return false;
        if (!map.colon()) return false;
        V value{};
        if (!VC::read(r, value)) return false;
        insert(out, std::move(key), std::move(value));
        return true;
      });
    });
  }
};

template <class K, class V, class Cmp, class A>
struct Codec<std::map<K, V, Cmp, A>> : MapOf<Codec<K>, Codec<V>> {};
template <class K, class V, std::size_t Cap>
struct Codec<PersistentMap<K, V, Cap>> : MapOf<Codec<K>, Codec<V>> {};

// A pair as the array of its two values ("a tuple of size 2"): fewer
// elements fail with "invalid length {0 or 1}, expected a tuple of size 2",
// more with "trailing characters".
template <class C0, class C1>
struct PairOf {
  static constexpr std::string_view expecting = "a tuple of size 2";

  template <class A, class B>
  static void write(Writer& w, const std::pair<A, B>& pair) {
    w.begin_array();
    w.element();
    C0::write(w, pair.first);
    w.element();
    C1::write(w, pair.second);
    w.end_array();
  }
  template <class A, class B>
  static bool read(Reader& r, std::pair<A, B>& out) {
    return r.read_seq(expecting, [&](SeqAccess& seq) {
      switch (seq.next()) {
        case Step::Fail: return false;
        case Step::End: return r.invalid_length(0, expecting);
        case Step::Item: break;
      }
      if (!C0::read(r, out.first)) return false;
      switch (seq.next()) {
        case Step::Fail: return false;
        case Step::End: return r.invalid_length(1, expecting);
        case Step::Item: break;
      }
      return C1::read(r, out.second);
    });
  }
};

template <class A, class B>
struct Codec<std::pair<A, B>> : PairOf<Codec<A>, Codec<B>> {};

// ---- Enumerations ------------------------------------------------------------------

// An enumeration whose cases carry no data, written as the name of the case
// and read from the name or from the one-member object {"Name":null}. `Names`
// lists the names in the order of the cases' numbers (0, 1, …); they must
// need no escaping. A number past the last case is written as the number.
template <class E, const auto& Names>
struct UnitEnum {
  // The names by case number. A number past the last names no case.
  static constexpr std::span<const std::string_view> names() noexcept { return Names; }

  static void write(Writer& w, E value) {
    const auto number = static_cast<std::size_t>(value);
    // No name to read from past the end: the bare number, which reading
    // refuses, as it refuses every other value that names no case.
    if (number >= Names.size()) {
      w.integer(static_cast<std::uint64_t>(number));
      return;
    }
    w.open_string();
    w.raw(Names[number]);
    w.close_string();
  }
  static bool read(Reader& r, E& out) {
    std::size_t index = 0;
    if (!r.read_unit_enum(std::span<const std::string_view>(Names), index)) return false;
    out = static_cast<E>(index);
    return true;
  }
};

// ---- Conversions -------------------------------------------------------------------

// Reads a Raw value by its codec and converts it at once; a refused
// conversion (an std::expected whose error has message()) fails with that
// message as an unplaced custom error.
template <class Raw, class RawCodec = Codec<Raw>, class T, class Convert>
bool read_converted(Reader& r, T& out, Convert&& convert) {
  Raw raw{};
  if (!RawCodec::read(r, raw)) return false;
  auto converted = convert(raw);
  if (!converted) return r.fail(converted.error().message());
  out = std::move(*converted);
  return true;
}

}  // namespace tavrendol::doc::json
