#pragma once
// Walking the values a record holds as reading meets them, to find the first
// one reading would refuse. Private to the document's extent (extent.cpp) and
// to what reading refuses besides (readable.cpp), which walk with different
// tests.
//
// The walk follows the records' JSON codecs, not a copy of them: a field is
// walked by the codec that reads it, in the order the codec states its
// fields, which is the order in which they stand in written text. A codec
// that reads a raw form and converts it (doc/json/geometry.hpp) is walked
// through the raw form first, then through the same conversion; a wrapper
// codec (an optional, a list) through the codec it wraps; an enumeration's
// value against its names; a string against the UTF-8 test; a field that
// reads only nonzero numbers against 0. An update (a variant of cases each
// carrying `value`) is walked through the value it carries, by that value's
// own codec. Everything else (identifiers, digests, flags, plain integers)
// reading takes whole.

#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "doc/geometry.hpp"
#include "doc/json/codec.hpp"
#include "doc/readable.hpp"
#include "doc/unreadable.hpp"

namespace tavrendol::doc {
namespace value_walk {

// What a walk tests: only the extent's ranges, or everything reading refuses.
enum class Tests : bool { Extent, All };

template <class T>
inline constexpr bool IS_VECTOR = false;
template <class T, class A>
inline constexpr bool IS_VECTOR<std::vector<T, A>> = true;

template <class T>
inline constexpr bool IS_OPTIONAL = false;
template <class T>
inline constexpr bool IS_OPTIONAL<std::optional<T>> = true;

template <class T>
inline constexpr bool IS_VARIANT = false;
template <class... T>
inline constexpr bool IS_VARIANT<std::variant<T...>> = true;

// Each walk answers whether it found a refused value, and only then sets
// `out`: a value that reads costs no more than its test.
template <Tests T, class C, class M>
bool first(const M& value, Refused& out);

// A field walked by the codec that reads it; a refusal of its own (not the
// extent's, whose text names no place) gets the field's key in its path.
template <Tests T, class F, class R>
bool field_first(const F& field, const R& value, Refused& out) {
  if (!first<T, typename F::FieldCodec>(value.*field.member, out)) return false;
  if (Unreadable* own = std::get_if<Unreadable>(&out)) *own = under(field.name, std::move(*own));
  return true;
}

template <Tests T, class C, class R>
bool fields_first(const R& value, Refused& out) {
  return std::apply([&](const auto&... field) { return (field_first<T>(field, value, out) || ...); }, C::fields);
}

template <Tests T, class C, class M>
bool first(const M& value, Refused& out) {
  constexpr bool ALL = T == Tests::All;
  if constexpr (IS_VECTOR<M>) {
    for (const auto& element : value) {
      if (first<T, typename C::Inner>(element, out)) return true;
    }
    return false;
  } else if constexpr (IS_OPTIONAL<M>) {
    return value && first<T, typename C::Inner>(*value, out);
  } else if constexpr (IS_VARIANT<M>) {
    return std::visit(
        [&out](const auto& which) {
          if constexpr (requires { which.value; }) {
            using V = std::remove_cvref_t<decltype(which.value)>;
            return first<T, json::Codec<V>>(which.value, out);
          } else {
            return false;
          }
        },
        value);
  } else if constexpr (std::is_same_v<C, json::NonZero>) {
    if (!ALL || value != 0) return false;
    out = zero_where("a nonzero " + std::string(json::integer_name<M>()));
    return true;
  } else if constexpr (std::is_same_v<M, std::string>) {
    if constexpr (ALL) {
      if (std::optional<Unreadable> bad = not_utf8(value)) {
        out = *std::move(bad);
        return true;
      }
    }
    return false;
  } else if constexpr (requires { C::names(); }) {
    const auto number = static_cast<std::size_t>(value);
    if (!ALL || number < C::names().size()) return false;
    out = no_such_case(number, C::names());
    return true;
  } else if constexpr (requires { C::convert(C::raw(value)); }) {
    const auto raw = C::raw(value);
    if constexpr (ALL) {
      if (first<T, json::Codec<std::remove_cvref_t<decltype(raw)>>>(raw, out)) return true;
    }
    const auto converted = C::convert(raw);
    if (converted) return false;
    out = converted.error();
    return true;
  } else if constexpr (requires { C::fields; }) {
    return fields_first<T, C>(value, out);
  } else {
    return false;
  }
}

// The first value of `value` that reading refuses, walked by codec C.
template <Tests T, class C, class M>
std::optional<Refused> first_refused(const M& value) {
  Refused out;
  if (!first<T, C>(value, out)) return std::nullopt;
  return out;
}

}  // namespace value_walk
}  // namespace tavrendol::doc
