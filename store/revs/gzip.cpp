#include "store/revs/gzip.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include <fmt/format.h>

namespace tavrendol::store::revs {

using storage::Bytes;
using storage::ErrorKind;
using storage::IoError;
using storage::IoResult;

namespace {

constexpr int LEVEL = 1;
// gzip framing around a deflate stream with zlib's largest window.
constexpr int GZIP_WINDOW_BITS = 15 + 16;
constexpr int RAW_WINDOW_BITS = -15;
constexpr int MEMORY_LEVEL = 8;
constexpr int OS_UNNAMED = 255;

// zlib counts its buffers in 32-bit lengths.
constexpr std::size_t ZLIB_CHUNK = UINT_MAX;

// Decompressed text is read out in steps of at least this size.
constexpr std::size_t READ_STEP = 32 * 1024;
// Deflate cannot shrink its input by more than this factor (a run of one
// byte), so a length claimed beyond it is not believed for sizing.
constexpr std::size_t MAX_DEFLATE_RATIO = 1032;

// Header flags (RFC 1952).
constexpr std::uint8_t FHCRC = 0x02;
constexpr std::uint8_t FEXTRA = 0x04;
constexpr std::uint8_t FNAME = 0x08;
constexpr std::uint8_t FCOMMENT = 0x10;
constexpr std::uint8_t RESERVED = 0xE0;

IoError zlib_failure(int rc, const z_stream& zs) {
  if (rc == Z_MEM_ERROR) return IoError(ErrorKind::OutOfMemory);
  return IoError(ErrorKind::Other, zs.msg != nullptr ? zs.msg : zError(rc));
}

IoError ended_early() { return IoError(ErrorKind::UnexpectedEof); }
IoError invalid_header() { return IoError(ErrorKind::InvalidInput, std::string(INVALID_HEADER)); }
IoError corrupt_deflate() { return IoError(ErrorKind::InvalidInput, std::string(CORRUPT_DEFLATE)); }
IoError checksum_mismatch() { return IoError(ErrorKind::InvalidInput, std::string(CHECKSUM_MISMATCH)); }
IoError too_large(std::size_t limit) {
  return IoError(ErrorKind::InvalidData, fmt::format("the copy decompresses to more than {} bytes", limit));
}

std::uint32_t little_endian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// Owns an initialised stream.
struct Deflating {
  z_stream zs{};
  ~Deflating() { deflateEnd(&zs); }
};
struct Inflating {
  z_stream zs{};
  ~Inflating() { inflateEnd(&zs); }
};

// The offset at which the deflate stream starts, after the header and its
// optional fields.
IoResult<std::size_t> header_length(std::span<const std::uint8_t> in) {
  if (in.size() < 10) return std::unexpected(ended_early());
  if (in[0] != 0x1F || in[1] != 0x8B || in[2] != Z_DEFLATED) return std::unexpected(invalid_header());
  const std::uint8_t flags = in[3];
  if ((flags & RESERVED) != 0) return std::unexpected(invalid_header());
  std::size_t at = 10;
  if ((flags & FEXTRA) != 0) {
    if (in.size() - at < 2) return std::unexpected(ended_early());
    const std::size_t length = std::size_t{in[at]} | std::size_t{in[at + 1]} << 8;
    at += 2;
    if (in.size() - at < length) return std::unexpected(ended_early());
    at += length;
  }
  for (std::uint8_t text_field : {FNAME, FCOMMENT}) {
    if ((flags & text_field) == 0) continue;
    auto zero = std::find(in.begin() + static_cast<std::ptrdiff_t>(at), in.end(), std::uint8_t{0});
    if (zero == in.end()) return std::unexpected(ended_early());
    at = static_cast<std::size_t>(zero - in.begin()) + 1;
  }
  if ((flags & FHCRC) != 0) {
    if (in.size() - at < 2) return std::unexpected(ended_early());
    const auto stored = static_cast<std::uint16_t>(in[at] | in[at + 1] << 8);
    const auto computed = static_cast<std::uint16_t>(crc32_z(0, in.data(), at) & 0xFFFF);
    if (stored != computed) return std::unexpected(checksum_mismatch());
    at += 2;
  }
  return at;
}

}  // namespace

IoResult<Bytes> pack(std::string_view json) {
  Deflating d;
  z_stream& zs = d.zs;
  int rc = deflateInit2(&zs, LEVEL, Z_DEFLATED, GZIP_WINDOW_BITS, MEMORY_LEVEL, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) return std::unexpected(zlib_failure(rc, zs));
  // No name, no comment, no time; zlib writes the extra-flags byte itself
  // (4 at level 1).
  gz_header header{};
  header.os = OS_UNNAMED;
  rc = deflateSetHeader(&zs, &header);
  if (rc != Z_OK) return std::unexpected(zlib_failure(rc, zs));

  // The bound holds the whole member, so one call usually finishes it.
  Bytes out(deflateBound(&zs, json.size()));
  const auto* next = reinterpret_cast<const Bytef*>(json.data());
  std::size_t left = json.size();
  std::size_t produced = 0;
  for (;;) {
    if (produced == out.size()) out.resize(out.size() + std::max(READ_STEP, out.size() / 2));
    const std::size_t in_now = std::min(left, ZLIB_CHUNK);
    const std::size_t out_now = std::min(out.size() - produced, ZLIB_CHUNK);
    zs.next_in = const_cast<Bytef*>(next);  // zlib's input is never written
    zs.avail_in = static_cast<uInt>(in_now);
    zs.next_out = out.data() + produced;
    zs.avail_out = static_cast<uInt>(out_now);
    rc = deflate(&zs, in_now == left ? Z_FINISH : Z_NO_FLUSH);
    next += in_now - zs.avail_in;
    left -= in_now - zs.avail_in;
    produced += out_now - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) return std::unexpected(zlib_failure(rc, zs));
  }
  out.resize(produced);
  return out;
}

IoResult<Bytes> unpack(std::span<const std::uint8_t> in, std::size_t limit) {
  IoResult<std::size_t> start = header_length(in);
  if (!start) return std::unexpected(std::move(start.error()));

  Inflating i;
  z_stream& zs = i.zs;
  int rc = inflateInit2(&zs, RAW_WINDOW_BITS);
  if (rc != Z_OK) return std::unexpected(zlib_failure(rc, zs));

  const std::uint8_t* next = in.data() + *start;
  std::size_t left = in.size() - *start;

  // The trailer's length (when the copy is whole) sizes the output at once;
  // a length deflate could not reach from this input is not believed.
  std::size_t first = READ_STEP;
  if (left >= 8) {
    const std::size_t claimed = little_endian32(in.data() + in.size() - 4);
    if (claimed / MAX_DEFLATE_RATIO <= left) first = std::max(first, claimed + 1);
  }
  // One byte past the limit tells an output that is too large.
  Bytes out(std::min(first, limit + 1));
  std::size_t produced = 0;
  for (;;) {
    if (produced == out.size()) {
      if (produced > limit) return std::unexpected(too_large(limit));
      out.resize(std::min(produced + std::max(READ_STEP, produced / 2), limit + 1));
    }
    const std::size_t in_now = std::min(left, ZLIB_CHUNK);
    const std::size_t out_now = std::min(out.size() - produced, ZLIB_CHUNK);
    zs.next_in = const_cast<Bytef*>(next);  // zlib's input is never written
    zs.avail_in = static_cast<uInt>(in_now);
    zs.next_out = out.data() + produced;
    zs.avail_out = static_cast<uInt>(out_now);
    rc = inflate(&zs, Z_NO_FLUSH);
    next += in_now - zs.avail_in;
    left -= in_now - zs.avail_in;
    produced += out_now - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_OK) continue;
    // There was room to write, so no progress means the input ran out
    // mid-stream.
    if (rc == Z_BUF_ERROR) return std::unexpected(left == 0 ? ended_early() : corrupt_deflate());
    if (rc == Z_MEM_ERROR) return std::unexpected(zlib_failure(rc, zs));
    return std::unexpected(corrupt_deflate());
  }
  if (produced > limit) return std::unexpected(too_large(limit));
  out.resize(produced);

  if (left < 8) return std::unexpected(ended_early());
  const std::uint32_t crc = little_endian32(next);
  const std::uint32_t length = little_endian32(next + 4);
  if (crc != crc32_z(0, out.data(), out.size()) || length != static_cast<std::uint32_t>(produced))
    return std::unexpected(checksum_mismatch());
  return out;
}

}  // namespace tavrendol::store::revs
