#pragma once
// Why creating a container failed.

#include <string>
#include <string_view>
#include <variant>

#include "store/storage/io_error.hpp"

namespace tavrendol::store::container {

namespace create_error {
// The storage already holds a manifest; the text is where (the storage's
// naming of the container itself).
struct Exists {
  std::string where;
  friend bool operator==(const Exists&, const Exists&) = default;
};
struct NotAContainer {
  std::string where;
  friend bool operator==(const NotAContainer&, const NotAContainer&) = default;
};
struct Io {
  storage::IoError error;
  friend bool operator==(const Io&, const Io&) = default;
};
}  // namespace create_error

struct CreateError {
  std::variant<create_error::Exists, create_error::NotAContainer, create_error::Io> why;

  CreateError(create_error::Exists e) : why(std::move(e)) {}         // NOLINT: a case is the error
  CreateError(create_error::NotAContainer e) : why(std::move(e)) {}  // NOLINT
  // An input/output failure, a pending operation's included.
  explicit CreateError(storage::IoError e) : why(create_error::Io{std::move(e)}) {}

  // The case name: "Exists", "NotAContainer" or "Io".
  std::string_view name() const noexcept;

  friend bool operator==(const CreateError&, const CreateError&) = default;
};

}  // namespace tavrendol::store::container
