// How much memory reading a revision file's gzip member holds at its peak,
// whatever its trailer claims: every allocation of this test program is
// counted while a measurement runs.

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tests/peak_heap.hpp"
#include "store/revs/gzip.hpp"

namespace tavrendol::store::revs {
namespace unpack_memory_cases {

using storage::Bytes;

constexpr std::size_t MiB = std::size_t{1} << 20;

struct Outcome {
  std::string message;  // "ok" or the error's text
  std::size_t peak;     // bytes held at most while unpacking
  std::size_t length;   // of the text, when it read
};

Outcome measure(const Bytes& gz, std::size_t limit) {
  Outcome o;
  o.peak = static_cast<std::size_t>(peak_heap::during([&] {
    auto out = unpack(gz, limit);
    o.message = out ? "ok" : out.error().message();
    o.length = out ? out->size() : 0;
  }));
  return o;
}

void put32(Bytes& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A gzip member of `repeats` copies of one chunk of text, built without
// compressing the whole: the chunk is deflated once, ending on a byte
// boundary with the window reset, so its blocks may simply be repeated. The
// trailer says what `claimed_length` says (the true length when absent).
Bytes repeated_member(const std::string& chunk, std::size_t repeats, std::optional<std::uint32_t> claimed_length) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<std::uint8_t> blocks(deflateBound(&zs, chunk.size()) + 64);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
  zs.avail_in = static_cast<uInt>(chunk.size());
  zs.next_out = blocks.data();
  zs.avail_out = static_cast<uInt>(blocks.size());
  EXPECT_EQ(deflate(&zs, Z_FULL_FLUSH), Z_OK);
  blocks.resize(zs.total_out);
  deflateEnd(&zs);

  Bytes gz(std::begin(GZIP_HEADER), std::end(GZIP_HEADER));
  uLong crc = 0;
  std::uint64_t length = 0;
  for (std::size_t i = 0; i < repeats; ++i) {
    gz.insert(gz.end(), blocks.begin(), blocks.end());
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(chunk.data()), chunk.size());
    length += chunk.size();
  }
  gz.insert(gz.end(), {0x03, 0x00});  // an empty final block of fixed codes
  put32(gz, static_cast<std::uint32_t>(crc));
  put32(gz, claimed_length.value_or(static_cast<std::uint32_t>(length)));
  return gz;
}

// Bytes no compressor would write, after a proper header, with a trailer
// claiming `claimed_length`.
Bytes random_member(std::size_t size, std::uint32_t claimed_length) {
  Bytes gz(std::begin(GZIP_HEADER), std::end(GZIP_HEADER));
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    gz.push_back(static_cast<std::uint8_t>(state >> 56));
  }
  gz.push_back(0);
  put32(gz, 0x12345678);
  put32(gz, claimed_length);
  return gz;
}

// Text like a document's, so that it does not all compress to nothing.
std::string text_chunk(std::size_t size) {
  std::string s;
  for (std::size_t i = 0; s.size() < size; ++i) s += "\"b" + std::to_string(i) + "\":{\"rect\":[" + std::to_string(i % 97) + ",4,6,8]},";
  s.resize(size);
  return s;
}

TEST(UnpackMemory, HoldsLittleMoreThanTheTextAndNeverMuchMoreThanTheLimit) {
  const std::string zeros(MiB, '\0');
  const std::string text = text_chunk(MiB);
  const std::size_t limit = UNPACKED_LIMIT;
  struct Case {
    std::string name;
    Bytes gz;
    std::size_t limit;
    std::string message;
    std::size_t most;  // bytes the read may hold at its peak
  };
  const std::vector<Case> cases = {
      // 1.1 MB of noise whose trailer claims 1 GiB: refused at once,
      // having held no more than a plausible first buffer.
      {"a lying trailer", random_member(1'100'000, 1u << 30), limit, "corrupt deflate stream", 20 * MiB},
      // Zeros that inflate past the limit, the trailer saying 0, a few bytes
      // (as a length past 4 GiB wraps to) or the true length: refused when
      // the limit is passed, having held only the start of the text.
      {"a bomb whose trailer says 0", repeated_member(zeros, 20, 0), 16 * MiB,
       "the copy decompresses to more than 16777216 bytes", 16 * MiB / 8 + MiB},
      {"a bomb whose trailer claims a few bytes", repeated_member(zeros, 20, 12345), 16 * MiB,
       "the copy decompresses to more than 16777216 bytes", 16 * MiB / 8 + MiB},
      {"a bomb whose trailer tells its length", repeated_member(zeros, 20, std::nullopt), 16 * MiB,
       "the copy decompresses to more than 16777216 bytes", 16 * MiB / 8 + MiB},
      // A text of exactly the limit reads; it is held once, plus a little.
      {"a text as long as the limit", repeated_member(text, 16, std::nullopt), 16 * MiB, "ok", 16 * MiB * 9 / 8},
      {"a text one chunk past the limit", repeated_member(text, 17, std::nullopt), 16 * MiB,
       "the copy decompresses to more than 16777216 bytes", 16 * MiB / 8 + MiB},
      // An honest text well inside the limit is held about once.
      {"a text of 3 MiB", repeated_member(text, 3, std::nullopt), limit, "ok", 3 * MiB * 3 / 2 + MiB},
  };
  for (const Case& c : cases) {
    const Outcome o = measure(c.gz, c.limit);
    EXPECT_EQ(o.message, c.message) << c.name;
    EXPECT_LE(o.peak, c.most) << c.name << ": held " << o.peak << " bytes";
  }
}

TEST(UnpackMemory, TextsPastOneBufferReadWholeAndTheirFaultsKeepTheirTexts) {
  // Past the share of the limit one growing buffer may hold, the rest is
  // counted first and inflated again: it must come out byte for byte, and
  // damage anywhere must be found as in a single pass.
  const std::string chunk = text_chunk(MiB + 12345);
  const std::size_t limit = 40 * MiB;  // one buffer holds up to 2.5 MiB
  const Bytes good = repeated_member(chunk, 5, std::nullopt);
  auto out = unpack(good, limit);
  ASSERT_TRUE(out.has_value()) << out.error().message();
  ASSERT_EQ(out->size(), chunk.size() * 5);
  for (std::size_t i = 0; i < 5; ++i)
    ASSERT_TRUE(std::equal(chunk.begin(), chunk.end(), out->begin() + static_cast<std::ptrdiff_t>(i * chunk.size())))
        << "copy " << i;

  const std::size_t n = good.size();
  auto cut = [&](std::size_t length) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)); };
  auto flipped = [&](std::size_t at) {
    Bytes b = good;
    b[at] ^= 0x01;
    return b;
  };
  struct Broken {
    std::string name;
    Bytes gz;
    std::size_t limit;
    std::string message;
  };
  const std::vector<Broken> cases = {
      {"cut late in the stream", cut(n - 1000), limit, "unexpected end of file"},
      {"cut in the trailer", cut(n - 3), limit, "unexpected end of file"},
      {"the CRC-32", flipped(n - 8), limit, "corrupt gzip stream does not have a matching checksum"},
      {"the length", flipped(n - 2), limit, "corrupt gzip stream does not have a matching checksum"},
      {"a limit below the text", good, 4 * MiB, "the copy decompresses to more than 4194304 bytes"},
      {"a limit one byte short", good, chunk.size() * 5 - 1,
       "the copy decompresses to more than " + std::to_string(chunk.size() * 5 - 1) + " bytes"},
  };
  for (const Broken& c : cases) {
    auto got = unpack(c.gz, c.limit);
    ASSERT_FALSE(got.has_value()) << c.name;
    EXPECT_EQ(got.error().message(), c.message) << c.name;
  }
}

}  // namespace
}  // namespace tavrendol::store::revs
