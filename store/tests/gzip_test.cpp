#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/revs/gzip.hpp"

namespace tavrendol::store::revs {
namespace gzip_cases {

using storage::Bytes;
using storage::ErrorKind;

std::string text_of(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Some document text with repeats in it, as revision files hold.
std::string sample_text(std::size_t blocks) {
  std::string json = R"({"version":3,"blocks":{)";
  for (std::size_t i = 1; i <= blocks; ++i) {
    if (i > 1) json += ',';
    json += "\"b" + std::to_string(i) + "\":{\"rect\":[" + std::to_string(i % 17) + ",4,6,8]}";
  }
  json += "}}";
  return json;
}

// zlib's own gzip reader, as a second opinion on what pack writes.
std::string gunzip_with_zlib(const Bytes& gz) {
  z_stream zs{};
  EXPECT_EQ(inflateInit2(&zs, 15 + 16), Z_OK);
  std::string out(1 << 20, '\0');
  zs.next_in = const_cast<Bytef*>(gz.data());
  zs.avail_in = static_cast<uInt>(gz.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  inflateEnd(&zs);
  return out;
}

TEST(Pack, WritesOneMemberWithTheFixedHeaderAndTrailer) {
  for (const std::string& json : {std::string(), std::string("{\"version\":3}"), sample_text(500)}) {
    auto gz = pack(json);
    ASSERT_TRUE(gz.has_value());
    ASSERT_GE(gz->size(), 18u);
    EXPECT_EQ(Bytes(gz->begin(), gz->begin() + 10), Bytes(std::begin(GZIP_HEADER), std::end(GZIP_HEADER)));
    // The trailer: CRC-32 of the text, then its length, little-endian.
    const std::uint8_t* t = gz->data() + gz->size() - 8;
    const std::uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(json.data()), static_cast<uInt>(json.size()));
    EXPECT_EQ(t[0] | t[1] << 8 | t[2] << 16 | std::uint32_t(t[3]) << 24, crc);
    EXPECT_EQ(t[4] | t[5] << 8 | t[6] << 16 | std::uint32_t(t[7]) << 24, json.size());
    EXPECT_EQ(gunzip_with_zlib(*gz), json);
    auto back = unpack(*gz);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(text_of(*back), json);
  }
}

TEST(Pack, CompressesAndIsDeterministic) {
  const std::string json = sample_text(2000);
  auto a = pack(json);
  auto b = pack(json);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_LT(a->size(), json.size() / 4);
}

// The member zlib writes in one call into room for all of it, with the
// header pack asks for.
Bytes deflated_at_once(const std::string& json) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  gz_header header{};
  header.os = 255;
  EXPECT_EQ(deflateSetHeader(&zs, &header), Z_OK);
  Bytes out(deflateBound(&zs, json.size()));
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(json.data()));
  zs.avail_in = static_cast<uInt>(json.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// Text that deflate cannot shrink: pack's first room is far too small for
// it and grows several times on the way.
std::string incompressible_text(std::size_t size) {
  std::string text(size, '\0');
  std::uint32_t x = 20261214;
  for (char& c : text) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return text;
}

// However often its room grows, pack writes the bytes of one deflate of
// the whole text: stored copies read the same whichever way they were
// buffered.
TEST(Pack, WritesTheBytesOfOneDeflateIntoRoomForAllOfIt) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", std::string()},
      {"document text", sample_text(2000)},
      {"incompressible", incompressible_text(300 * 1024)},
      {"incompressible after text", sample_text(500) + incompressible_text(100 * 1024)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto gz = pack(c.text);
    ASSERT_TRUE(gz.has_value());
    EXPECT_EQ(*gz, deflated_at_once(c.text));
    auto back = unpack(*gz);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(text_of(*back), c.text);
  }
}

// A whole member of a text, to corrupt.
Bytes member(std::string_view text) { return *pack(text); }

struct Broken {
  std::string name;
  Bytes bytes;
  std::string message;
};

TEST(Unpack, RefusesBrokenCopiesWithFixedTexts) {
  const std::string json = sample_text(300);
  const Bytes good = member(json);
  const std::size_t n = good.size();
  auto cut = [&](std::size_t length) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)); };
  auto changed = [&](std::size_t at, std::uint8_t mask) {
    Bytes b = good;
    b[at] ^= mask;
    return b;
  };
  auto with_header_byte = [&](std::size_t at, std::uint8_t value) {
    Bytes b = good;
    b[at] = value;
    return b;
  };
  const std::string eof = "unexpected end of file";
  const std::vector<Broken> cases = {
      {"empty", {}, eof},
      {"shorter than a header", cut(9), eof},
      {"header alone", cut(10), eof},
      {"cut in the deflate stream", cut(n / 2), eof},
      {"cut before the trailer", cut(n - 8), eof},
      {"cut in the trailer", cut(n - 1), eof},
      {"ten bytes that are not gzip", Bytes(10, 'x'), "invalid gzip header"},
      {"a zip file's magic", with_header_byte(0, 0x50), "invalid gzip header"},
      {"second magic byte", with_header_byte(1, 0x8C), "invalid gzip header"},
      {"a method other than deflate", with_header_byte(2, 7), "invalid gzip header"},
      {"reserved flag bits", with_header_byte(3, 0x20), "invalid gzip header"},
      {"a reserved block type", changed(10, 0x06), "corrupt deflate stream"},
      {"the CRC-32", changed(n - 8, 0x01), "corrupt gzip stream does not have a matching checksum"},
      {"the length", changed(n - 4, 0x01), "corrupt gzip stream does not have a matching checksum"},
  };
  for (const Broken& c : cases) {
    auto out = unpack(c.bytes);
    ASSERT_FALSE(out.has_value()) << c.name;
    EXPECT_EQ(out.error().message(), c.message) << c.name;
  }
}

TEST(Unpack, ACorruptedByteInTheStreamIsNeverTakenForText) {
  const std::string json = sample_text(300);
  const Bytes good = member(json);
  // Whatever a flipped bit does to the stream, the copy is refused.
  for (std::size_t at = 10; at < good.size(); at += 7) {
    Bytes b = good;
    b[at] ^= 0x10;
    auto out = unpack(b);
    EXPECT_FALSE(out.has_value()) << at;
  }
}

TEST(Unpack, ReadsTheOptionalHeaderFieldsAndIgnoresWhatFollowsTheMember) {
  const std::string json = "{\"version\":3}";
  const Bytes good = member(json);
  const Bytes body(good.begin() + 10, good.end());
  // FEXTRA, FNAME, FCOMMENT and FHCRC, as other gzip writers put them.
  Bytes gz = {0x1F, 0x8B, 0x08, 0x1E, 0, 0, 0, 0, 0x00, 0x03};
  gz.insert(gz.end(), {3, 0, 'a', 'b', 'c'});
  for (char c : std::string("rev.json")) gz.push_back(static_cast<std::uint8_t>(c));
  gz.push_back(0);
  gz.push_back('!');
  gz.push_back(0);
  const std::uint32_t crc = crc32(0, gz.data(), static_cast<uInt>(gz.size()));
  gz.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  gz.push_back(static_cast<std::uint8_t>(crc >> 8 & 0xFF));
  gz.insert(gz.end(), body.begin(), body.end());
  gz.insert(gz.end(), {'t', 'r', 'a', 'i', 'l'});
  auto out = unpack(gz);
  ASSERT_TRUE(out.has_value()) << out.error().message();
  EXPECT_EQ(text_of(*out), json);

  // A header CRC that does not match is a checksum fault; a name without its
  // terminating zero runs out of input.
  Bytes bad_crc = gz;
  bad_crc[10 + 5 + 9 + 2] ^= 1;
  EXPECT_EQ(unpack(bad_crc).error().message(), "corrupt gzip stream does not have a matching checksum");
  Bytes unterminated = {0x1F, 0x8B, 0x08, 0x08, 0, 0, 0, 0, 0, 0x03, 'n', 'a', 'm', 'e'};
  EXPECT_EQ(unpack(unterminated).error().kind, ErrorKind::UnexpectedEof);
}

TEST(Unpack, RefusesOutputPastTheLimit) {
  const std::string json(100'000, 'a');
  const Bytes gz = member(json);
  EXPECT_TRUE(unpack(gz, json.size()).has_value());
  auto out = unpack(gz, json.size() - 1);
  ASSERT_FALSE(out.has_value());
  EXPECT_EQ(out.error().kind, ErrorKind::InvalidData);
  EXPECT_EQ(out.error().message(), "the copy decompresses to more than 99999 bytes");
}

TEST(Unpack, DoesNotTrustTheClaimedLengthForSizing) {
  // A trailer claiming 4 GiB for a tiny member is refused by its checksum,
  // not by trying to hold 4 GiB first.
  Bytes gz = member("{}");
  for (std::size_t i = gz.size() - 4; i < gz.size(); ++i) gz[i] = 0xFF;
  EXPECT_EQ(unpack(gz).error().message(), "corrupt gzip stream does not have a matching checksum");
}

}  // namespace
}  // namespace tavrendol::store::revs
