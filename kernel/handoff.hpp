#pragma once
// What the engine hands to the shell to carry out of it: exported files,
// clipboard text, and each image asset the first time a frame draws it.
// Handoffs queue in the session until the next view takes them.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "doc/asset.hpp"
#include "doc/hash.hpp"

namespace tavrendol::kernel {

namespace exported {
struct Svg {
  std::string text;
  friend bool operator==(const Svg&, const Svg&) = default;
};
// The SVG text, for the shell to rasterise as PNG.
struct Png {
  std::string svg;
  friend bool operator==(const Png&, const Png&) = default;
};
struct Pdf {
  std::vector<std::uint8_t> bytes;
  friend bool operator==(const Pdf&, const Pdf&) = default;
};
}  // namespace exported

// The content of an exported file.
using ExportedFile = std::variant<exported::Svg, exported::Png, exported::Pdf>;

namespace handoff {
struct File {
  std::string name;
  ExportedFile content;
  friend bool operator==(const File&, const File&) = default;
};
// JSON clipboard text for the system clipboard.
struct Clipboard {
  std::string text;
  friend bool operator==(const Clipboard&, const Clipboard&) = default;
};
// An image drawn for the first time in this session.
struct Asset {
  doc::AssetHash digest;
  doc::Asset asset;  // shares its bytes
  friend bool operator==(const Asset&, const Asset&) = default;
};
}  // namespace handoff

struct Handoff {
  // The three cases in their fixed order.
  using Case = std::variant<handoff::File, handoff::Clipboard, handoff::Asset>;
  Case value;
  friend bool operator==(const Handoff&, const Handoff&) = default;
};

}  // namespace tavrendol::kernel
