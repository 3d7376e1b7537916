#pragma once
// Small documents of each kind that once cost a frame or an export seconds
// per kilobyte, for the fuzz targets to start from: blocks titled and a wire
// named by runs of a glyph with a long outline, the wire labelled many
// times; image records naming one picture; blocks stacked at one point;
// wires bundled between two pins, and blocks each wired to every other;
// ports of no size at one point; containers each holding a staircase of
// blocks whose wires must go round all of it. Each is a few dozen records:
// the targets want many runs a second, and the kinds show at any size.
//
// The presenting target's seeds are these documents' texts; the kernel
// target opens its session over one of them, or over the driver's grid.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "doc/asset.hpp"
#include "doc/block_model.hpp"
#include "doc/document.hpp"

namespace tavrendol::fuzzing {

enum class Hostile : std::uint8_t {
  Glyphs,
  Pictures,
  Stacked,
  Bundled,
  AllToAll,
  Ports,
  Staircases,
};
inline constexpr std::uint8_t HOSTILE_KINDS = 7;

namespace hostile_detail {

template <class T>
std::shared_ptr<const T> shared(T record) {
  return std::make_shared<const T>(std::move(record));
}

inline void block(doc::Content& c, std::uint32_t id, std::int32_t x, std::int32_t y, std::uint32_t w,
                  std::uint32_t h, std::uint32_t parent = 0, std::string title = {}) {
  doc::Block b;
  b.parent = doc::BlockId{parent};
  b.rect = {{x, y}, {w, h}};
  b.title.name = std::move(title);
  c.blocks.insert_or_assign(doc::BlockId{id}, shared(std::move(b)));
}

inline void pin(doc::Content& c, std::uint32_t id, std::uint32_t owner, doc::PinSide side, std::uint32_t slot = 0) {
  doc::Pin p;
  p.owner = doc::BlockId{owner};
  p.name = "p";
  p.slot = {side, slot};
  p.rect = {{0, 0}, {4, 2}};
  if (side == doc::PinSide::East) p.dir = doc::PinDir::Output;
  c.pins.insert_or_assign(doc::PinId{id}, shared(std::move(p)));
}

inline void wire(doc::Content& c, std::uint32_t id, std::uint32_t from, std::uint32_t to, std::uint32_t owner = 0,
                 std::string name = {}) {
  doc::Route r;
  r.owner = doc::BlockId{owner};
  r.from = doc::PinId{from};
  r.to = doc::PinId{to};
  r.name = std::move(name);
  c.routes.insert_or_assign(doc::RouteId{id}, shared(std::move(r)));
}

}  // namespace hostile_detail

// The document of the kind, at a small size.
inline doc::Document hostile(Hostile kind) {
  using namespace hostile_detail;
  using doc::PinSide;
  doc::Content c;
  switch (kind) {
    case Hostile::Glyphs: {
      // '@' draws one of the longest outlines of the face.
      const std::string at(24, '@');
      for (std::uint32_t b = 1; b <= 3; ++b) {
        block(c, b, static_cast<std::int32_t>(20 * b), 0, 8, 4, 0, at);
        pin(c, 10 * b, b, PinSide::West);
        pin(c, 10 * b + 1, b, PinSide::East);
      }
      wire(c, 1, 11, 20, 0, std::string(16, '@'));
      wire(c, 2, 21, 30, 0, "n");
      for (std::uint32_t l = 1; l <= 8; ++l) {
        doc::RouteLabel label;
        label.owner = doc::RouteId{1};
        label.pos = doc::FracVal::from_canvas(10.0 * l);
        c.route_labels.insert_or_assign(doc::RouteLabelId{l}, shared(label));
      }
      c.title_block.name = at;
      break;
    }
    case Hostile::Pictures: {
      const std::string svg =
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
          "<path d=\"M0 0L40 20L0 20Z\" fill=\"#369\"/><circle cx=\"30\" cy=\"6\" r=\"5\"/></svg>";
      const doc::Asset asset = doc::Asset::svg(doc::Bytes(svg.begin(), svg.end()));
      c.assets.insert_or_assign(asset.hash(), asset);
      block(c, 1, 0, 0, 8, 4);
      for (std::uint32_t i = 1; i <= 16; ++i) {
        doc::Image image;
        image.asset = asset.hash();
        const double at = 7.0 * i;
        image.rect = {{doc::FracVal::from_canvas(at), doc::FracVal::from_canvas(at)},
                      {doc::FracVal::from_canvas(40.0), doc::FracVal::from_canvas(20.0)}};
        c.images.insert_or_assign(doc::ImageId{i}, shared(image));
      }
      break;
    }
    case Hostile::Stacked:
      // Every pair overlaps whole: each conflict as large as the blocks.
      for (std::uint32_t b = 1; b <= 8; ++b) block(c, b, 0, 0, 40, 40);
      break;
    case Hostile::Bundled:
      // Every wire meets every other all along its course.
      block(c, 1, 0, 0, 8, 4);
      block(c, 2, 30, 12, 8, 4);
      pin(c, 1, 1, PinSide::East);
      pin(c, 2, 2, PinSide::West);
      for (std::uint32_t r = 1; r <= 12; ++r) wire(c, r, 1, 2);
      break;
    case Hostile::AllToAll: {
      constexpr std::uint32_t BLOCKS = 5;
      for (std::uint32_t b = 1; b <= BLOCKS; ++b) {
        block(c, b, static_cast<std::int32_t>(14 * (b % 3)), static_cast<std::int32_t>(10 * (b / 3)), 8, 4);
        pin(c, 2 * b, b, PinSide::West);
        pin(c, 2 * b + 1, b, PinSide::East);
      }
      std::uint32_t r = 0;
      for (std::uint32_t from = 1; from <= BLOCKS; ++from) {
        for (std::uint32_t to = 1; to <= BLOCKS; ++to) {
          if (from != to) wire(c, ++r, 2 * from + 1, 2 * to);
        }
      }
      break;
    }
    case Hostile::Ports:
      // Ports of the outermost level, none of any size, all at one point.
      for (std::uint32_t p = 1; p <= 32; ++p) {
        doc::Pin port;
        port.name = "q";
        port.rect = {{5, 5}, {0, 0}};
        port.slot = {p % 2 ? PinSide::West : PinSide::East, p};
        c.pins.insert_or_assign(doc::PinId{p}, shared(std::move(port)));
      }
      break;
    case Hostile::Staircases: {
      // Each block two units short of the next on both axes: no wire fits
      // between them, so each goes round the whole staircase.
      constexpr std::uint32_t STEPS = 5;
      std::uint32_t next = 1;
      for (std::int32_t s = 0; s < 2; ++s) {
        const std::uint32_t host = next++;
        block(c, host, 110 * s, 0, 100, 100);
        for (std::uint32_t i = 0; i < STEPS; ++i) {
          const std::uint32_t b = next++;
          block(c, b, static_cast<std::int32_t>(10 * i), static_cast<std::int32_t>(6 * i), 8, 4, host);
          pin(c, 2 * b, b, PinSide::West);
          pin(c, 2 * b + 1, b, PinSide::East);
          if (i > 0) wire(c, b, 2 * b - 1, 2 * b, host);
        }
      }
      break;
    }
  }
  return doc::Document(std::move(c));
}

}  // namespace tavrendol::fuzzing
