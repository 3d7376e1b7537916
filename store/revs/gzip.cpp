#include "store/revs/gzip.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>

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

// Output grows in steps of at least this size, and a stream that is only
// counted is inflated through a scratch buffer of this size.
constexpr std::size_t READ_STEP = 32 * 1024;
// Document text at level 1 shrinks about tenfold. A copy's trailer may claim
// any length, so the first buffer is never larger than this many times the
// compressed bytes: a lying trailer costs little before the stream fails.
constexpr std::size_t PLAUSIBLE_RATIO = 16;
// Writing first makes room for an eighth of the text, a little more than
// that shrink leaves, plus the gzip header and trailer.
constexpr std::size_t EXPECTED_RATIO = 8;
constexpr std::size_t HEADER_ROOM = 64;
// Past this share of the limit the text is no longer grown in one buffer
// (whose every step holds the old and the new buffer at once): the rest of
// the stream is first counted, then inflated into one buffer of exactly its
// size. So reading never holds much more than the limit, however large the
// text or however its trailer lies.
constexpr std::size_t HELD_SHARE = 16;
constexpr std::size_t HELD_FLOOR = 1024 * 1024;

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

// The bytes zlib reads next.
struct Input {
  const std::uint8_t* next;
  std::size_t left;
};

// What pump() answers when the output offers no more room.
constexpr int OUTPUT_FULL = 1000;

// The one loop that drives zlib, for deflate and inflate alike: it hands over
// the input and the output's room in pieces zlib can count, and moves both on
// by what zlib used. `out.room()` gives where to write next (empty: stop with
// OUTPUT_FULL); `out.took(n)` is told how much was written there. `step` is
// one deflate or inflate call, told whether the input it gets is the last.
// Returns zlib's code of the first call that did not answer Z_OK.
template <class Output, class Step>
int pump(z_stream& zs, Input& in, Output& out, Step step) {
  for (;;) {
    const std::span<std::uint8_t> room = out.room();
    if (room.empty()) return OUTPUT_FULL;
    const std::size_t in_now = std::min(in.left, ZLIB_CHUNK);
    const std::size_t out_now = std::min(room.size(), ZLIB_CHUNK);
    zs.next_in = const_cast<Bytef*>(in.next);  // zlib's input is never written
    zs.avail_in = static_cast<uInt>(in_now);
    zs.next_out = room.data();
    zs.avail_out = static_cast<uInt>(out_now);
    const int rc = step(zs, in_now == in.left);
    in.next += in_now - zs.avail_in;
    in.left -= in_now - zs.avail_in;
    out.took(out_now - zs.avail_out);
    if (rc != Z_OK) return rc;
  }
}

int deflate_step(z_stream& zs, bool last) {
  const int rc = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
  // No progress in one call is no error: the next call goes on.
  return rc == Z_BUF_ERROR ? Z_OK : rc;
}
int inflate_step(z_stream& zs, bool) { return inflate(&zs, Z_NO_FLUSH); }

// What a segment's step answers once its flush is done.
constexpr int FLUSHED = 1001;

// A deflate call of a segment: the last input is flushed whole, which is done
// when the call leaves room to spare.
int segment_step(z_stream& zs, bool last) {
  const int rc = deflate(&zs, last ? Z_FULL_FLUSH : Z_NO_FLUSH);
  if (rc == Z_OK && last && zs.avail_in == 0 && zs.avail_out != 0) return FLUSHED;
  return rc == Z_BUF_ERROR ? Z_OK : rc;
}

// A deflate stream's last block, empty: BFINAL set, fixed codes, end of block.
constexpr std::uint8_t FINAL_BLOCK[2] = {0x03, 0x00};

void put_little_endian32(Bytes& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A buffer that grows as output arrives: by half its size (at least a read
// step) and never past `cap`, where it reports itself full. A length `fit`
// that the stream is expected to reach is landed on exactly instead of
// overshot.
struct Growing {
  Bytes bytes;
  std::size_t produced = 0;
  std::size_t cap;
  std::size_t fit;

  std::span<std::uint8_t> room() {
    if (produced == bytes.size()) {
      if (bytes.size() >= cap) return {};
      std::size_t next = produced + std::max(READ_STEP, produced / 2);
      if (fit > produced && fit <= next) next = fit;
      next = std::min(next, cap);
      // Exactly this much: resize alone may take twice the old size.
      bytes.reserve(next);
      bytes.resize(next);
    }
    return std::span(bytes).subspan(produced);
  }
  void took(std::size_t n) { produced += n; }
};

// Output that is only counted and checksummed, through one scratch buffer,
// until it passes `stop` bytes.
struct Counting {
  std::array<std::uint8_t, READ_STEP> scratch;
  std::size_t counted;
  std::size_t stop;
  uLong crc;

  std::span<std::uint8_t> room() {
    if (counted > stop) return {};
    return scratch;
  }
  void took(std::size_t n) {
    crc = crc32_z(crc, scratch.data(), n);
    counted += n;
  }
};

// Output into a buffer of known size, from a given place.
struct Fixed {
  std::span<std::uint8_t> rest;
  std::span<std::uint8_t> room() { return rest; }
  void took(std::size_t n) { rest = rest.subspan(n); }
};

// The error of an inflate call that stopped short of the stream's end.
IoError inflate_failure(int rc, const z_stream& zs, const Input& in) {
  // There was room to write, so no progress means the input ran out
  // mid-stream.
  if (rc == Z_BUF_ERROR) return in.left == 0 ? ended_early() : corrupt_deflate();
  if (rc == Z_MEM_ERROR) return zlib_failure(rc, zs);
  return corrupt_deflate();
}

// The trailer after the deflate stream: CRC-32 and length of the text.
IoResult<void> check_trailer(const Input& in, uLong crc, std::size_t length) {
  if (in.left < 8) return std::unexpected(ended_early());
  if (little_endian32(in.next) != crc || little_endian32(in.next + 4) != static_cast<std::uint32_t>(length))
    return std::unexpected(checksum_mismatch());
  return {};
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

  // Room for the member at the usual shrink, grown by half when a text
  // shrinks less. Not the bound: that is about the size of the text, all of
  // it zeroed (and paged in) for output a tenth as long.
  Growing out{Bytes(std::min(deflateBound(&zs, json.size()), HEADER_ROOM + json.size() / EXPECTED_RATIO)), 0,
              SIZE_MAX, 0};
  Input in{reinterpret_cast<const std::uint8_t*>(json.data()), json.size()};
  rc = pump(zs, in, out, deflate_step);
  if (rc != Z_STREAM_END) return std::unexpected(zlib_failure(rc, zs));
  out.bytes.resize(out.produced);
  return std::move(out.bytes);
}

// One raw deflate stream, reset for every segment.
struct Segments::Stream {
  z_stream zs{};
  bool started = false;
  ~Stream() {
    if (started) deflateEnd(&zs);
  }
};

Segments::Segments() : stream_(std::make_unique<Stream>()) {}
Segments::~Segments() = default;

IoResult<std::uint32_t> Segments::append(Bytes& out, std::string_view text) {
  z_stream& zs = stream_->zs;
  int rc = Z_OK;
  if (!stream_->started) {
    rc = deflateInit2(&zs, LEVEL, Z_DEFLATED, RAW_WINDOW_BITS, MEMORY_LEVEL, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK) return std::unexpected(zlib_failure(rc, zs));
    stream_->started = true;
  } else if (rc = deflateReset(&zs); rc != Z_OK) {
    return std::unexpected(zlib_failure(rc, zs));
  }
  const std::size_t start = out.size();
  Growing grown{std::move(out), start, SIZE_MAX, 0};
  Input in{reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  rc = pump(zs, in, grown, segment_step);
  grown.bytes.resize(grown.produced);
  out = std::move(grown.bytes);
  if (rc != FLUSHED) return std::unexpected(zlib_failure(rc, zs));
  return static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(text.data()), text.size()));
}

std::uint32_t Segments::join_crc(std::uint32_t first, std::uint32_t second, std::size_t second_length) {
  return static_cast<std::uint32_t>(crc32_combine(first, second, static_cast<z_off_t>(second_length)));
}

std::uint32_t Segments::crc_shift(std::size_t second_length) {
  return static_cast<std::uint32_t>(crc32_combine_gen(static_cast<z_off_t>(second_length)));
}

std::uint32_t Segments::join_crc_by(std::uint32_t first, std::uint32_t second, std::uint32_t shift) {
  return static_cast<std::uint32_t>(crc32_combine_op(first, second, shift));
}

void Segments::close(Bytes& out, std::uint32_t crc, std::size_t length) {
  out.insert(out.end(), std::begin(FINAL_BLOCK), std::end(FINAL_BLOCK));
  put_little_endian32(out, crc);
  put_little_endian32(out, static_cast<std::uint32_t>(length));
}

IoResult<Bytes> unpack(std::span<const std::uint8_t> in, std::size_t limit) {
  IoResult<std::size_t> start = header_length(in);
  if (!start) return std::unexpected(std::move(start.error()));

  Inflating i;
  z_stream& zs = i.zs;
  int rc = inflateInit2(&zs, RAW_WINDOW_BITS);
  if (rc != Z_OK) return std::unexpected(zlib_failure(rc, zs));
  Input input{in.data() + *start, in.size() - *start};

  // One byte past the limit tells an output that is too large.
  const std::size_t over = limit == SIZE_MAX ? limit : limit + 1;
  const std::size_t held_cap = std::min(over, std::max(HELD_FLOOR, limit / HELD_SHARE));
  // The trailer's length (when the copy is whole) is where the text is
  // expected to end; it sizes the first buffer only as far as it is
  // plausible for input of this size.
  std::size_t fit = 0;
  std::size_t first = READ_STEP;
  if (input.left >= 8) {
    fit = std::size_t{little_endian32(in.data() + in.size() - 4)} + 1;
    const std::size_t plausible = input.left > SIZE_MAX / PLAUSIBLE_RATIO ? SIZE_MAX : input.left * PLAUSIBLE_RATIO;
    first = std::max(first, std::min(fit, plausible));
  }
  Growing out{Bytes(std::min(first, held_cap)), 0, held_cap, fit};
  rc = pump(zs, input, out, inflate_step);
  if (rc == Z_STREAM_END) {
    if (out.produced > limit) return std::unexpected(too_large(limit));
    out.bytes.resize(out.produced);
    const uLong crc = crc32_z(0, out.bytes.data(), out.bytes.size());
    if (IoResult<void> trailer = check_trailer(input, crc, out.produced); !trailer)
      return std::unexpected(std::move(trailer.error()));
    return std::move(out.bytes);
  }
  if (rc != OUTPUT_FULL) return std::unexpected(inflate_failure(rc, zs, input));
  if (out.produced > limit) return std::unexpected(too_large(limit));

  // The text goes on past what one growing buffer may hold. Keep the
  // stream's state as it stands, count the rest (which also finds every
  // fault, in the order a single pass would), then inflate the rest again
  // into a buffer of exactly the text's size.
  Inflating resumed;
  if (rc = inflateCopy(&resumed.zs, &zs); rc != Z_OK) return std::unexpected(zlib_failure(rc, zs));
  Input resumed_input = input;
  auto counting = std::make_unique<Counting>();
  counting->counted = out.produced;
  counting->stop = limit;
  counting->crc = crc32_z(0, out.bytes.data(), out.produced);
  rc = pump(zs, input, *counting, inflate_step);
  if (rc == OUTPUT_FULL || (rc == Z_STREAM_END && counting->counted > limit))
    return std::unexpected(too_large(limit));
  if (rc != Z_STREAM_END) return std::unexpected(inflate_failure(rc, zs, input));
  if (IoResult<void> trailer = check_trailer(input, counting->crc, counting->counted); !trailer)
    return std::unexpected(std::move(trailer.error()));

  // One spare byte, so that the stream's end is always reached with room to
  // spare, as in the count.
  Bytes whole(counting->counted + 1);
  std::copy_n(out.bytes.begin(), out.produced, whole.begin());
  Fixed rest{std::span(whole).subspan(out.produced)};
  out.bytes = Bytes();
  rc = pump(resumed.zs, resumed_input, rest, inflate_step);
  // The same stream from the same state: it ends where the count did.
  if (rc != Z_STREAM_END || rest.rest.size() != 1) return std::unexpected(corrupt_deflate());
  whole.pop_back();
  return whole;
}

}  // namespace tavrendol::store::revs
