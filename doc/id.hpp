#pragma once
// Typed identifiers of the diagram's records. Each kind has its own marker
// type, so a pin identifier can never stand where a block identifier belongs.
// The zero identifier refers to nothing; real records are numbered from 1.

#include <array>
#include <compare>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace tavrendol::doc {

// The seven kinds, in their fixed order, each with its letter and kind word.
struct BlockKind {
  static constexpr char letter = 'b';
  static constexpr std::string_view word = "block";
  static constexpr std::size_t index = 0;
};
struct PinKind {
  static constexpr char letter = 'p';
  static constexpr std::string_view word = "pin";
  static constexpr std::size_t index = 1;
};
struct RouteKind {
  static constexpr char letter = 'r';
  static constexpr std::string_view word = "route";
  static constexpr std::size_t index = 2;
};
struct RouteLabelKind {
  static constexpr char letter = 'x';
  static constexpr std::string_view word = "route-label";
  static constexpr std::size_t index = 3;
};
struct TextKind {
  static constexpr char letter = 't';
  static constexpr std::string_view word = "text";
  static constexpr std::size_t index = 4;
};
struct AreaKind {
  static constexpr char letter = 'a';
  static constexpr std::string_view word = "area";
  static constexpr std::size_t index = 5;
};
struct ImageKind {
  static constexpr char letter = 'i';
  static constexpr std::string_view word = "image";
  static constexpr std::size_t index = 6;
};

inline constexpr std::size_t KIND_COUNT = 7;

template <class K>
struct Id {
  using Kind = K;
  std::uint32_t value = 0;

  constexpr Id() = default;
  constexpr explicit Id(std::uint32_t v) : value(v) {}

  constexpr bool is_none() const noexcept { return value == 0; }
  friend constexpr auto operator<=>(Id, Id) = default;
};

using BlockId = Id<BlockKind>;
using PinId = Id<PinKind>;
using RouteId = Id<RouteKind>;
using RouteLabelId = Id<RouteLabelKind>;
using TextId = Id<TextKind>;
using AreaId = Id<AreaKind>;
using ImageId = Id<ImageKind>;

// The text form: the kind's letter and the number, as in b12 or p0. The debug
// form is the same.
template <class K>
std::string to_string(Id<K> id) {
  std::string out(1, K::letter);
  out += std::to_string(id.value);
  return out;
}

// An identifier text that does not name an identifier of the expected kind.
struct BadId {
  std::string text;
  std::string_view kind_word;
  // "{text:?} does not name a {kind} id"
  std::string message() const;
  friend bool operator==(const BadId&, const BadId&) = default;
};

// Reads an identifier text: the kind's letter, then an unsigned 32-bit decimal
// number (an optional leading '+', leading zeros allowed).
std::expected<std::uint32_t, BadId> parse_id_number(std::string_view text, char letter, std::string_view kind_word);

template <class K>
std::expected<Id<K>, BadId> parse_id(std::string_view text) {
  auto n = parse_id_number(text, K::letter, K::word);
  if (!n) return std::unexpected(std::move(n.error()));
  return Id<K>(*n);
}

// Seven counters, one per kind: the highest identifier of the kind known to be
// in use. The next identifier of a kind is its counter plus one.
struct Allocator {
  std::array<std::uint32_t, KIND_COUNT> counters{};

  template <class K>
  std::uint32_t& counter() noexcept { return counters[K::index]; }
  template <class K>
  std::uint32_t counter() const noexcept { return counters[K::index]; }

  // Raises each counter to the other's counter of the same kind; never lowers.
  void raise_to(const Allocator& other) noexcept;

  // Whether a kind has handed out its largest identifier: nothing is left
  // to mint, since counting on would wrap to 0, which means none.
  template <class K>
  bool exhausted() const noexcept { return counters[K::index] == UINT32_MAX; }

  // Takes the next identifier of kind K; the zero identifier, with the
  // counter left where it is, once the kind is exhausted. A record created
  // under it is refused by the fold.
  template <class K>
  Id<K> next() noexcept {
    if (exhausted<K>()) return Id<K>();
    return Id<K>(++counters[K::index]);
  }

  // Raises the counter of the identifier's kind to cover it.
  template <class K>
  void cover(Id<K> id) noexcept {
    auto& c = counters[K::index];
    if (id.value > c) c = id.value;
  }

  friend bool operator==(const Allocator&, const Allocator&) = default;
};

}  // namespace tavrendol::doc

template <class K>
struct std::hash<tavrendol::doc::Id<K>> {
  std::size_t operator()(tavrendol::doc::Id<K> id) const noexcept { return std::hash<std::uint32_t>()(id.value); }
};
