#pragma once
// One line of the manifest: what a recorded step was, who made it and where
// the view stood, chained to the row before it by digest.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "doc/entity_ref.hpp"
#include "doc/id.hpp"
#include "store/manifest/canonical.hpp"
#include "store/record/camera.hpp"
#include "store/record/digest.hpp"
#include "store/record/identity.hpp"

namespace tavrendol::store::manifest {

namespace row_kind {
struct Edit {
  friend bool operator==(const Edit&, const Edit&) = default;
};
// Takes back the rev `of`.
struct Undo {
  std::uint64_t of = 0;
  friend bool operator==(const Undo&, const Undo&) = default;
};
// Replays the rev `of`.
struct Redo {
  std::uint64_t of = 0;
  friend bool operator==(const Redo&, const Redo&) = default;
};
struct Tag {
  friend bool operator==(const Tag&, const Tag&) = default;
};
struct Untag {
  friend bool operator==(const Untag&, const Untag&) = default;
};
}  // namespace row_kind

using RowKind = std::variant<row_kind::Edit, row_kind::Undo, row_kind::Redo, row_kind::Tag, row_kind::Untag>;

// "edit", {"undo":{"of":5}}, {"redo":{"of":5}}, "tag", "untag"
Json to_json(const RowKind& kind);

// A row lists at most this many touched entities.
inline constexpr std::size_t TOUCHED_LIMIT = 64;

struct Row {
  RowKind kind;
  record::Identity author;
  std::string label;
  // The opened blocks, outermost first, and their display names.
  std::vector<doc::BlockId> scope;
  std::vector<std::string> scope_names;
  std::vector<doc::EntityRef> touched;
  std::uint64_t rev = 0;
  std::uint64_t wall_time = 0;  // milliseconds since the Unix epoch
  // The digest of the revision file of `rev`.
  record::Digest hash;
  // The digest of the previous row's canonical bytes (the genesis digest for
  // the first row).
  record::Digest parent;
  record::Camera camera;
  // More entities were touched than `touched` lists.
  bool truncated = false;

  // Keeps the first TOUCHED_LIMIT entities and marks the row truncated when
  // there were more.
  void set_touched(std::vector<doc::EntityRef> entities);

  // The row's JSON value; the members whose list is empty (scope_names,
  // touched) and a false `truncated` are left out.
  Json to_json() const;
  // The canonical text of to_json(): the manifest line without its line feed.
  std::string canonical_bytes() const;
  record::Digest digest() const;

  friend bool operator==(const Row&, const Row&) = default;
};

}  // namespace tavrendol::store::manifest
