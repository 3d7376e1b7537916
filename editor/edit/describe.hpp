#pragma once
// History labels: the short line that the history panel and the undo and
// redo entries show for a commit ("Rename pin “a” to “b”", "Delete 3
// blocks"). A gesture is named either by a finished text or by a verb; from a
// verb the label is worded against what the gesture's operations change, read
// in the document as it stood before the gesture. The same wording names
// nested block levels in exports (`bare`).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "doc/document.hpp"
#include "doc/id.hpp"
#include "doc/index.hpp"
#include "doc/ops.hpp"

namespace tavrendol::editor::edit {

// A gesture's name. Not the caption record of blocks and areas.
struct Label {
  // The action's verb ("Rename", "delete", "flip-lr"): static text.
  struct Verb {
    std::string_view word;
    friend bool operator==(Verb, Verb) = default;
  };
  std::variant<Verb, std::string> form;

  static Label verb(std::string_view word) { return Label{Verb{word}}; }
  // A finished label, used unchanged.
  static Label owned(std::string text) { return Label{std::move(text)}; }

  // The history label of the operations. The view holds the document before
  // them. Never fails: records that are missing read as untitled.
  std::string describing(const doc::DocIndex::View& view, std::span<const doc::OpCodes> ops) const;

  friend bool operator==(const Label&, const Label&) = default;
};

// The name without white space at both ends; none when there is no name or
// nothing is left.
std::optional<std::string_view> nonblank(std::optional<std::string_view> text);

// The nonblank name, else "untitled {word}".
std::string bare(std::string_view word, std::optional<std::string_view> name);

// "{word} “{name}”" of the nonblank name, else "untitled {word}".
std::string called(std::string_view word, std::optional<std::string_view> name);

// "from {end} to {end}", each end "{block}:{pin}" of the pin's owner block's
// title and the pin's name, untitled where missing or blank.
std::string between(const doc::Document& document, doc::PinId from, doc::PinId to);

}  // namespace tavrendol::editor::edit
