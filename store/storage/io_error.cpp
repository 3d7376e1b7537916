/*
 * Maps each error kind to two fixed texts, a lower-case description and its case name, and builds
 * an IoError's message from its detail or, when it has none, from its kind's description.
 */
#include "store/storage/io_error.hpp"

namespace tavrendol::store::storage {

// The switch names every enumerator, so only a value outside them reaches the return after it.
std::string_view description(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::NotFound: return "entity not found";
    case ErrorKind::PermissionDenied: return "permission denied";
    case ErrorKind::AlreadyExists: return "entity already exists";
    case ErrorKind::WouldBlock: return "operation would block";
    case ErrorKind::InvalidInput: return "invalid input parameter";
    case ErrorKind::InvalidData: return "invalid data";
    case ErrorKind::TimedOut: return "timed out";
    case ErrorKind::WriteZero: return "write zero";
    case ErrorKind::Interrupted: return "operation interrupted";
    case ErrorKind::Unsupported: return "unsupported";
    case ErrorKind::UnexpectedEof: return "unexpected end of file";
    case ErrorKind::OutOfMemory: return "out of memory";
    case ErrorKind::Other: return "other error";
  }
  // A value outside the named enumerators, which a cast to the uint8_t-based enum can produce,
  // reads as Other.
  return "other error";
}

std::string_view kind_name(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::NotFound: return "NotFound";
    case ErrorKind::PermissionDenied: return "PermissionDenied";
    case ErrorKind::AlreadyExists: return "AlreadyExists";
    case ErrorKind::WouldBlock: return "WouldBlock";
    case ErrorKind::InvalidInput: return "InvalidInput";
    case ErrorKind::InvalidData: return "InvalidData";
    case ErrorKind::TimedOut: return "TimedOut";
    case ErrorKind::WriteZero: return "WriteZero";
    case ErrorKind::Interrupted: return "Interrupted";
    case ErrorKind::Unsupported: return "Unsupported";
    case ErrorKind::UnexpectedEof: return "UnexpectedEof";
    case ErrorKind::OutOfMemory: return "OutOfMemory";
    case ErrorKind::Other: return "Other";
  }
  // Same fallback as description: an unnamed value prints as "Other".
  return "Other";
}

std::string IoError::message() const {
  // A detail that is present but empty is still returned, as an empty string, rather than the
  // kind's description.
  if (detail) return *detail;
  return std::string(description(kind));
}

}  // namespace tavrendol::store::storage
