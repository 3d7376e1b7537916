#include "doc/extent.hpp"

#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/overloaded.hpp"
#include "doc/json/block_model.hpp"

namespace tavrendol::doc {

namespace {

template <class T>
inline constexpr bool IS_VECTOR = false;
template <class T, class A>
inline constexpr bool IS_VECTOR<std::vector<T, A>> = true;

template <class T>
inline constexpr bool IS_VARIANT = false;
template <class... T>
inline constexpr bool IS_VARIANT<std::variant<T...>> = true;

template <class M>
std::optional<OutOfExtent> first_out(const M& value);

// A field counts only when it is read by its type's own codec: a field read
// by a codec of its own choosing (a text's width, which refuses 0) is not a
// value of the extent's.
template <class F, class T>
std::optional<OutOfExtent> field_out(const F& field, const T& value) {
  if constexpr (std::is_same_v<typename F::FieldCodec, json::Codec<typename F::Member>>) {
    return first_out(value.*field.member);
  } else {
    return std::nullopt;
  }
}

template <class T>
std::optional<OutOfExtent> fields_out(const T& value) {
  std::optional<OutOfExtent> found;
  std::apply([&](const auto&... field) { (void)((found = field_out(field, value)).has_value() || ...); },
             json::Codec<T>::fields);
  return found;
}

// A value tested as reading tests it: converted from its raw form where its
// codec reads one, field by field where its codec states fields, element by
// element for a list; an update's case by the value it carries. Everything
// else (names, identifiers, flags, accents) reading takes whole.
template <class M>
std::optional<OutOfExtent> first_out(const M& value) {
  using C = json::Codec<M>;
  if constexpr (IS_VECTOR<M>) {
    for (const auto& element : value) {
      if (std::optional<OutOfExtent> found = first_out(element)) return found;
    }
    return std::nullopt;
  } else if constexpr (IS_VARIANT<M>) {
    return std::visit(
        [](const auto& which) -> std::optional<OutOfExtent> {
          if constexpr (requires { which.value; }) {
            return first_out(which.value);
          } else {
            return std::nullopt;
          }
        },
        value);
  } else if constexpr (requires { C::convert(C::raw(value)); }) {
    const auto converted = C::convert(C::raw(value));
    if (!converted) return converted.error();
    return std::nullopt;
  } else if constexpr (requires { C::fields; }) {
    return fields_out(value);
  } else {
    return std::nullopt;
  }
}

template <class K, class E, class U>
std::optional<fold_error::RecordOutOfExtent> op_out(const RecordOp<K, E, U>& op) {
  const std::optional<OutOfExtent> found =
      std::visit(base::Overloaded{
                     [](const Create<E>& create) { return first_out(create.record); },
                     [](const Update<U>& update) { return first_out(update.update); },
                     [](const Delete&) -> std::optional<OutOfExtent> { return std::nullopt; },
                 },
                 op.crud);
  if (!found) return std::nullopt;
  return fold_error::RecordOutOfExtent{EntityRef{op.id}, *found};
}

}  // namespace

std::optional<OutOfExtent> out_of_extent(const Block& record) { return first_out(record); }
std::optional<OutOfExtent> out_of_extent(const Pin& record) { return first_out(record); }
std::optional<OutOfExtent> out_of_extent(const Route& record) { return first_out(record); }
std::optional<OutOfExtent> out_of_extent(const RouteLabel& record) { return first_out(record); }
std::optional<OutOfExtent> out_of_extent(const Text& record) { return first_out(record); }
std::optional<OutOfExtent> out_of_extent(const Area& record) { return first_out(record); }
std::optional<OutOfExtent> out_of_extent(const Image& record) { return first_out(record); }

std::optional<fold_error::RecordOutOfExtent> first_out_of_extent(std::span<const OpCodes> ops) {
  for (const OpCodes& op : ops) {
    std::optional<fold_error::RecordOutOfExtent> found =
        std::visit(base::Overloaded{
                       [](const DocumentUpdate&) -> std::optional<fold_error::RecordOutOfExtent> { return std::nullopt; },
                       [](const AssetOp&) -> std::optional<fold_error::RecordOutOfExtent> { return std::nullopt; },
                       [](const auto& record_op) { return op_out(record_op); },
                   },
                   op);
    if (found) return found;
  }
  return std::nullopt;
}

}  // namespace tavrendol::doc
