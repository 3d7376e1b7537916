#pragma once
// The container's "assets" directory as an asset source and sink: one file a
// payload, written once under its digest and never rewritten.

#include "store/assets/source.hpp"
#include "store/container/container.hpp"

namespace tavrendol::store::container {

class Artwork final : public assets::AssetSource, public assets::AssetSink {
 public:
  explicit Artwork(Container& container) : container_(container) {}

  // The storage's naming of the file without its extension.
  std::string names(const assets::AssetHash& hash) const override;
  // The SVG form first, then the PNG form; NotFound when neither exists.
  storage::IoResult<assets::Found> find(const assets::AssetHash& hash) override;
  // Writes the payload unless its file is already there.
  storage::IoResult<void> put(const assets::AssetHash& hash, const assets::Asset& asset) override;

 private:
  Container& container_;
};

}  // namespace tavrendol::store::container
