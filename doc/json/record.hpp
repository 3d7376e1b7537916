#pragma once
// Records: structs stated as their fields, from which their codec follows.
//
//   template <>
//   struct Codec<Waypoint> : Record<Waypoint> {
//     static constexpr std::string_view expecting = "struct Waypoint";
//     static constexpr auto fields = std::tuple{
//         field("pos", &Waypoint::pos),
//         field("locked", &Waypoint::locked),
//     };
//   };
//
// `field(key, member)` reads and writes the member with `Codec<M>`;
// `field<C>(key, member)` with codec C instead (for instance
// `field<Optional<NonZero>>("width", &Text::width)`). `required_field` marks a
// key that must be present.
//
// Writing: an object with the fields in the order stated. A field equal to
// the same field of a default-constructed T is left out (a record of defaults
// is "{}"); required fields are always written.
//
// Reading (the value must be an object or, unless `form` says otherwise, an
// array; anything else fails with "invalid type: {}, expected {expecting}"):
//   * Object form: keys in any order, compared exactly after escapes are
//     resolved. A key that names no field is skipped with its value, whatever
//     that is. A field's key met a second time fails with "duplicate field
//     `{}`" as soon as the key is read, before its value. After the closing
//     brace, a missing required field fails with "missing field `{}`" (the
//     first one in field order); other missing fields keep their defaults.
//   * Array form: the elements are the fields in order. When the array ends
//     early, the remaining fields keep their defaults (a required one fails
//     with "invalid length {n}, expected {expecting} with {N} elements"); an
//     element beyond the last field fails with "trailing characters"
//     ("trailing comma" when only a comma is left).
// The reader must be handed a default-constructed record (codecs always do).
//
// Optional in the description: `static constexpr Form form = Form::ObjectOnly;`
// for records that refuse the array form.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "doc/json/codec.hpp"

namespace tavrendol::doc::json {

enum class Form : std::uint8_t {
  ObjectOrArray,  // an object, or an array of the fields in order
  ObjectOnly,     // an object; anything else (an array too) fails with the type error
};

template <class T, class M, class C>
struct Field {
  using Owner = T;
  using Member = M;
  using FieldCodec = C;
  std::string_view name;
  M T::*member;
  bool required = false;
};

template <class C = void, class T, class M>
constexpr auto field(std::string_view name, M T::*member) {
  using Use = std::conditional_t<std::is_void_v<C>, Codec<M>, C>;
  return Field<T, M, Use>{name, member, false};
}

template <class C = void, class T, class M>
constexpr auto required_field(std::string_view name, M T::*member) {
  using Use = std::conditional_t<std::is_void_v<C>, Codec<M>, C>;
  return Field<T, M, Use>{name, member, true};
}

// The default-constructed value that writing compares fields with.
template <class T>
inline const T default_value{};

template <class T, class Desc = Codec<T>>
struct Record {
  static void write(Writer& w, const T& value) {
    w.begin_object();
    write_fields(w, value);
    w.end_object();
  }

  // The members alone, for codecs that wrap them in an object of their own.
  static void write_fields(Writer& w, const T& value) {
    std::apply([&](const auto&... f) { (write_field(w, f, value), ...); }, Desc::fields);
  }

  static bool read(Reader& r, T& out) {
    auto on_map = [&](MapAccess& map) { return visit_map(r, map, out); };
    if constexpr (form_of() == Form::ObjectOnly) {
      return r.read_map(Desc::expecting, on_map);
    } else {
      return r.read_struct(Desc::expecting, on_map, [&](SeqAccess& seq) { return visit_seq(r, seq, out); });
    }
  }

  // The members of an object whose '{' has been taken, up to its '}'.
  static bool visit_map(Reader& r, MapAccess& map, T& out) {
    static_assert(count() <= 64);
    std::uint64_t seen = 0;
    const bool members = map.each_key([&](std::string_view key) {
      const int index = find(key, indices());
      if (index < 0) return map.colon() && r.skip();
      const std::uint64_t bit = std::uint64_t{1} << index;
      if (seen & bit) return r.duplicate_field(name_at(index, indices()));
      seen |= bit;
      return map.colon() && read_at(index, r, out, indices());
    });
    return members && missing(r, seen, indices());
  }

  // The elements of an array whose '[' has been taken; the caller checks ']'.
  static bool visit_seq(Reader& r, SeqAccess& seq, T& out) {
    bool ended = false;
    return visit_seq(r, seq, out, ended, indices());
  }

 private:
  // Functions, not constants: the description is still incomplete where
  // Record is named as its base.
  static constexpr std::size_t count() { return std::tuple_size_v<std::remove_cvref_t<decltype(Desc::fields)>>; }
  static constexpr auto indices() { return std::make_index_sequence<count()>{}; }

  static constexpr Form form_of() {
    if constexpr (requires { Desc::form; }) {
      return Desc::form;
    } else {
      return Form::ObjectOrArray;
    }
  }

  template <class F>
  static void write_field(Writer& w, const F& f, const T& value) {
    const auto& member = value.*f.member;
    if (!f.required && member == default_value<T>.*f.member) return;
    w.plain_key(f.name);
    F::FieldCodec::write(w, member);
  }

  template <std::size_t... I>
  static int find(std::string_view key, std::index_sequence<I...>) {
    int found = -1;
    (void)((detail::same_name(std::get<I>(Desc::fields).name, key) ? (found = static_cast<int>(I), true) : false) || ...);
    return found;
  }

  template <std::size_t... I>
  static std::string_view name_at(int index, std::index_sequence<I...>) {
    std::string_view name;
    (void)((index == static_cast<int>(I) ? (name = std::get<I>(Desc::fields).name, true) : false) || ...);
    return name;
  }

  template <std::size_t I>
  static bool read_one(Reader& r, T& out) {
    const auto& f = std::get<I>(Desc::fields);
    using F = std::remove_cvref_t<decltype(f)>;
    return F::FieldCodec::read(r, out.*f.member);
  }

  template <std::size_t... I>
  static bool read_at(int index, Reader& r, T& out, std::index_sequence<I...>) {
    bool ok = false;
    (void)((index == static_cast<int>(I) ? (ok = read_one<I>(r, out), true) : false) || ...);
    return ok;
  }

  template <std::size_t... I>
  static bool missing(Reader& r, std::uint64_t seen, std::index_sequence<I...>) {
    bool ok = true;
    (void)((std::get<I>(Desc::fields).required && !(seen & (std::uint64_t{1} << I))
                ? (ok = r.missing_field(std::get<I>(Desc::fields).name), true)
                : false) ||
           ...);
    return ok;
  }

  template <std::size_t I>
  static bool seq_one(Reader& r, SeqAccess& seq, T& out, bool& ended) {
    if (!ended) {
      switch (seq.next()) {
        case Step::Fail: return false;
        case Step::Item: return read_one<I>(r, out);
        case Step::End: ended = true; break;
      }
    }
    if (std::get<I>(Desc::fields).required)
      return r.invalid_length(I, fmt::format("{} with {} elements", Desc::expecting, count()));
    return true;
  }

  template <std::size_t... I>
  static bool visit_seq(Reader& r, SeqAccess& seq, T& out, bool& ended, std::index_sequence<I...>) {
    return (seq_one<I>(r, seq, out, ended) && ...);
  }
};

}  // namespace tavrendol::doc::json
