#pragma once
// The compression of revision files: one gzip member (RFC 1952) with the
// fixed header 1F 8B 08 00 00 00 00 00 04 FF (no name, no time, fastest
// compression, no operating system named) over a level-1 deflate stream.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "store/storage/io_error.hpp"
#include "store/storage/storage.hpp"

namespace tavrendol::store::revs {

// The ten header bytes every revision file starts with.
inline constexpr std::uint8_t GZIP_HEADER[10] = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xFF};

// How large a revision's document text may decompress to. Revision files
// travel with a container from machine to machine; a small file that would
// inflate without end is refused instead of exhausting memory.
inline constexpr std::size_t UNPACKED_LIMIT = std::size_t{1} << 30;

// The texts of a copy that does not decompress.
inline constexpr std::string_view INVALID_HEADER = "invalid gzip header";
inline constexpr std::string_view CORRUPT_DEFLATE = "corrupt deflate stream";
inline constexpr std::string_view CHECKSUM_MISMATCH = "corrupt gzip stream does not have a matching checksum";

// Compresses the document text into one gzip member.
storage::IoResult<storage::Bytes> pack(std::string_view json);

// Compresses a text in segments that join into one member: each segment is
// one slice of the text, deflated at the same level from a fresh state and
// ended by a full flush, so it refers to nothing before it and ends on a byte
// boundary, and can be kept and placed again beside segments made later. A
// member is GZIP_HEADER, the segments in text order, then `close`.
class Segments {
 public:
  Segments();
  ~Segments();
  Segments(const Segments&) = delete;
  Segments& operator=(const Segments&) = delete;

  // Appends the segment of `text` to `out`; answers the text's CRC-32.
  storage::IoResult<std::uint32_t> append(storage::Bytes& out, std::string_view text);
  // The CRC-32 of two texts one after the other, from theirs.
  static std::uint32_t join_crc(std::uint32_t first, std::uint32_t second, std::size_t second_length);
  // The same in two steps: what a second text of the given length does to
  // the first one's CRC, made once for any number of joins
  // (join_crc_by).
  static std::uint32_t crc_shift(std::size_t second_length);
  static std::uint32_t join_crc_by(std::uint32_t first, std::uint32_t second, std::uint32_t shift);
  // Ends a member: the empty final block, then the text's CRC-32 and length.
  static void close(storage::Bytes& out, std::uint32_t crc, std::size_t length);

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

// Decompresses the first gzip member of the bytes; what follows the member is
// not looked at. Errors: a copy that ends early is UnexpectedEof; a header
// that is not gzip's, INVALID_HEADER; a broken deflate stream,
// CORRUPT_DEFLATE; a CRC-32 or length that does not match, CHECKSUM_MISMATCH;
// more than `limit` bytes of output, InvalidData.
storage::IoResult<storage::Bytes> unpack(std::span<const std::uint8_t> gzip, std::size_t limit = UNPACKED_LIMIT);

}  // namespace tavrendol::store::revs
