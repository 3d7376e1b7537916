#pragma once
// Why the store did not do what was asked. Every recording and reading
// operation of the store handle and the document facade answers with one of
// these; the store logs none of them itself, its callers do.

#include <string>
#include <variant>

#include "doc/fold_error.hpp"
#include "doc/rev.hpp"
#include "doc/trail.hpp"
#include "store/storage/io_error.hpp"

namespace tavrendol::store {

namespace refusal {
// The container is not ours to write (any more).
struct ReadOnly {
  friend bool operator==(const ReadOnly&, const ReadOnly&) = default;
};
// The session has no container at all.
struct Detached {
  friend bool operator==(const Detached&, const Detached&) = default;
};
struct Fold {
  doc::FoldError error;
  friend bool operator==(const Fold&, const Fold&) = default;
};
struct Step {
  doc::UndoRefusal refusal;
  friend bool operator==(const Step&, const Step&) = default;
};
struct NoSuchRev {
  doc::Rev rev;
  friend bool operator==(const NoSuchRev&, const NoSuchRev&) = default;
};
// An earlier revision could not be read back.
struct Unreachable {
  doc::Rev at;
  std::string why;
  friend bool operator==(const Unreachable&, const Unreachable&) = default;
};
struct Append {
  storage::IoError error;
  friend bool operator==(const Append&, const Append&) = default;
};
struct Rename {
  storage::IoError error;
  friend bool operator==(const Rename&, const Rename&) = default;
};
struct Projection {
  storage::IoError error;
  friend bool operator==(const Projection&, const Projection&) = default;
};
}  // namespace refusal

struct Refusal {
  // The nine cases in their fixed order.
  using Case = std::variant<refusal::ReadOnly, refusal::Detached, refusal::Fold, refusal::Step, refusal::NoSuchRev,
                            refusal::Unreachable, refusal::Append, refusal::Rename, refusal::Projection>;
  Case value;

  // "this diagram is open read-only", "this history holds no rev 4", …
  std::string message() const;

  friend bool operator==(const Refusal&, const Refusal&) = default;
};

// ReadOnly, NoSuchRev(Rev(4)), Unreachable { at: Rev(1), why: "…" },
// Append(Custom { kind: Other, error: "…" }), …
std::string debug_string(const Refusal& refusal);

}  // namespace tavrendol::store
