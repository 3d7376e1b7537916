#pragma once
// What takes a container's place when a history lives only in memory:
// compressed copies of its revisions, its artwork by content hash, and what
// each revision worked on. Nothing is written anywhere else.

#include <expected>
#include <map>
#include <optional>
#include <string_view>

#include "doc/document.hpp"
#include "doc/rev.hpp"
#include "store/assets/held.hpp"
#include "store/refusal.hpp"
#include "store/revs/memory.hpp"
#include "store/revs/revision_file.hpp"
#include "store/worked/worked.hpp"

namespace tavrendol::store::facade {

inline constexpr std::string_view TARGET = "tavrendol_store::doc";

struct Shelf {
  revs::Memory revs;
  assets::Held assets;
  std::map<doc::Rev, worked::Worked> worked;
  // The texts of the latest copies kept, for a step back to one of them.
  revs::Encodings encodings;

  // The revision's document read back from its copy with its artwork;
  // Unreachable (at `rev`) when either is missing or unreadable.
  std::expected<doc::Document, Refusal> at(doc::Rev rev);

  // Keeps a copy of the revision and what it worked on. A copy that cannot
  // be written is logged and skipped: the history has the revision, only
  // reading it back later fails.
  void keep(doc::Rev rev, const doc::Document& document, worked::Worked worked);

  std::optional<worked::Worked> worked_at(doc::Rev rev) const;
};

}  // namespace tavrendol::store::facade
