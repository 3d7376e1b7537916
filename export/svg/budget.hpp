#pragma once
// How many bytes of SVG text an export may write: a budget in proportion to
// the document it draws, so that what an export costs grows with its input
// and a small file cannot ask for a drawing of hundreds of megabytes.
//
// The input is what the document weighs as text: its records as the
// document text writes them, and each picture it carries once, at its
// bytes, however many records draw it. What the export would write is
// weighed on the records before anything is drawn (level_weight.hpp) and
// held against the budget of the document.
//
//   const std::size_t budget = ByteBudget{}.of(input_bytes(document));

#include <cstddef>

#include "doc/document.hpp"

namespace tavrendol::export_::svg {

// The bytes of SVG text any document may take, however small: 32 MiB, some
// ten times what a diagram of a hundred blocks with their pins and wires
// weighs. Where the drawing is densest, glyph outlines drawn as SVG and then
// read back and compressed on a PDF page, the two exports together take
// about 50 ms for each megabyte weighed, so a small document costs them at
// most some 1.7 s.
inline constexpr std::size_t BUDGET_BASE = std::size_t{32} << 20;

// The bytes of SVG text each byte of the document adds to its budget. A grid
// of adders weighs 44 bytes of drawing for each byte of its text (each block
// written with its title, its pins' names and its wires, every glyph at its
// longest outline), so 48 lets the 100 × 100 grid (a 6.9 MB text weighing
// 304 MB) through with a fifth to spare; the exports of a document drawn at
// that rate take some 2.5 s for each megabyte of it, as the grid's do. What
// a few bytes draw again and again weighs more per byte (a wire's short
// name at each of 10⁵ labels, 63; a picture of a megabyte drawn by 260
// image records, 330; a title of '@', 2 300) and is refused once the base
// no longer covers it.
inline constexpr std::size_t BUDGET_PER_INPUT_BYTE = 48;

// The most bytes of SVG text a scope, or the pages of a PDF in all, may take
// whatever the document weighs. 384 MiB: the 100 × 100 grid writes 211 MB
// of SVG in about 6 s and half a gigabyte (its PDF in about 10 s), so a
// drawing at the bound costs at most a third more than that grid, however
// large the document.
inline constexpr std::size_t MAX_LEVEL_BYTES = std::size_t{384} << 20;

// What the document weighs as input: the bytes of its text without its
// pictures (the records as the document text writes them, its name and
// top), and each picture it carries once, at the bytes of its payload. A
// walk over the records that writes them a slice at a time: memory stays
// small whatever the document.
std::size_t input_bytes(const doc::Document& document);

struct ByteBudget {
  std::size_t base = BUDGET_BASE;
  std::size_t per_input_byte = BUDGET_PER_INPUT_BYTE;
  std::size_t most = MAX_LEVEL_BYTES;

  // The same budget for any document.
  static constexpr ByteBudget fixed(std::size_t bytes) { return {bytes, 0, bytes}; }

  // base + per_input_byte × input, at most `most`. Saturates.
  std::size_t of(std::size_t input) const noexcept;
  // Whether any document may take `bytes`, however small: no input need be
  // weighed then.
  bool always_allows(std::size_t bytes) const noexcept { return bytes <= base && bytes <= most; }
};

}  // namespace tavrendol::export_::svg
