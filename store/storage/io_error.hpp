#pragma once
// The input/output error of every storage operation: an operating-system style
// kind and an optional message.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tavrendol::store::storage {

enum class ErrorKind : std::uint8_t {
  NotFound,
  PermissionDenied,
  AlreadyExists,
  WouldBlock,
  InvalidInput,
  InvalidData,
  TimedOut,
  WriteZero,
  Interrupted,
  Unsupported,
  UnexpectedEof,
  OutOfMemory,
  Other,
};

// The standard description of a kind, as the operating system's error texts
// put it: "entity not found" for NotFound.
std::string_view description(ErrorKind kind) noexcept;

// The case name, for debug forms: "NotFound".
std::string_view kind_name(ErrorKind kind) noexcept;

struct IoError {
  ErrorKind kind = ErrorKind::Other;
  std::optional<std::string> detail;

  IoError() = default;
  explicit IoError(ErrorKind k) : kind(k) {}
  IoError(ErrorKind k, std::string message) : kind(k), detail(std::move(message)) {}

  // The message when there is one, otherwise the kind's description.
  std::string message() const;

  friend bool operator==(const IoError&, const IoError&) = default;
};

template <class T>
using IoResult = std::expected<T, IoError>;

}  // namespace tavrendol::store::storage
