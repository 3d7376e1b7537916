#pragma once
// The store's BLAKE3 digest: of revision files, of manifest rows, and the
// genesis digest every manifest chain starts from.

#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "store/storage/fragments.hpp"

namespace tavrendol::store::record {

// The manifest format tag; its digest is the parent of every first row.
inline constexpr std::string_view MANIFEST_FORMAT = "tavrendol.manifest.v1";

struct Digest {
  std::array<std::uint8_t, 32> bytes{};

  static Digest of(std::span<const std::uint8_t> data);
  static Digest of(std::string_view data);
  // Of the fragments' bytes one after another.
  static Digest of(const storage::Fragments& data);
  // The digest of no bytes: the stamp of revision 0 and of an empty history.
  static Digest of_nothing() { return of(std::span<const std::uint8_t>()); }
  static Digest genesis();

  // 64 lowercase hexadecimal digits, first byte first.
  std::string to_string() const;

  friend bool operator==(const Digest&, const Digest&) = default;
  friend auto operator<=>(const Digest&, const Digest&) = default;
};

}  // namespace tavrendol::store::record

template <>
struct fmt::formatter<tavrendol::store::record::Digest> : fmt::formatter<std::string_view> {
  auto format(const tavrendol::store::record::Digest& d, format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(d.to_string(), ctx);
  }
};
