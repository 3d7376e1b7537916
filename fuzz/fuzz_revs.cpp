// Reads arbitrary bytes as a revision file: the gzip member and the document
// text inside it. Every refusal must carry a text. When the bytes are a
// document text instead, its revision file is written, must read back as the
// same document, and copies of it damaged in a few places must either be
// refused or read as that same document, never as another.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "doc/json/document.hpp"
#include "store/assets/held.hpp"
#include "store/revs/gzip.hpp"
#include "store/revs/memory.hpp"
#include "store/revs/revision_file.hpp"

namespace {

using namespace tavrendol;

[[noreturn]] void broken(const char* what, std::string_view detail) {
  std::fprintf(stderr, "%s\ndetail: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// Small limits keep a bomb in the input cheap to refuse.
constexpr std::size_t LIMIT = std::size_t{8} << 20;

void as_revision_file(std::span<const std::uint8_t> input) {
  tavrendol::store::revs::Memory backing;
  if (!backing.put(3, input)) broken("the in-session backing refused a copy", "");
  auto read = tavrendol::store::revs::read(backing, 3);
  if (!read && tavrendol::store::revs::message(read.error()).empty()) broken("a refusal without text", "");
  auto unpacked = tavrendol::store::revs::unpack(input, LIMIT);
  if (!unpacked && unpacked.error().message().empty()) broken("an unpack refusal without text", "");
  if (unpacked && unpacked->size() > LIMIT) broken("unpack passed its limit", "");
}

// A few places and masks taken from the input itself, so that each input
// damages its copy its own way.
std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return x;
}

void as_document(std::span<const std::uint8_t> input) {
  auto document = tavrendol::doc::json::read_document(input);
  if (!document) return;
  tavrendol::store::revs::Memory backing;
  tavrendol::store::assets::Held art;
  if (!tavrendol::store::revs::write(backing, 1, *document, art)) return;  // an SVG payload that is not UTF-8
  const tavrendol::store::storage::Bytes good = backing.copies().at(1);
  auto back = tavrendol::store::revs::read(backing, 1);
  if (!back) broken("a written revision does not read back", tavrendol::store::revs::message(back.error()));
  const tavrendol::doc::Document bare = document->without_assets();
  if (!(back->content() == bare.content())) broken("a written revision reads back as another document", "");

  std::uint64_t seed = 0x243F6A8885A308D3ULL;
  for (std::uint8_t b : input) seed = mix(seed ^ b);
  for (int variant = 0; variant < 4; ++variant) {
    tavrendol::store::storage::Bytes damaged = good;
    const int changes = 1 + variant;
    for (int c = 0; c < changes; ++c) {
      seed = mix(seed + 0x9E3779B97F4A7C15ULL);
      const std::size_t at = seed % damaged.size();
      const auto mask = static_cast<std::uint8_t>((seed >> 32) | 1);
      damaged[at] ^= mask;
    }
    if (variant == 3) damaged.resize(seed % damaged.size());  // and cut short
    tavrendol::store::revs::Memory other;
    (void)other.put(1, damaged);
    auto got = tavrendol::store::revs::read(other, 1);
    if (got && !(got->content() == bare.content())) broken("a damaged copy reads as another document", "");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  as_revision_file(input);
  as_document(input);
  return 0;
}
