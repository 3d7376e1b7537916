// The clipboard text: writing and reading the wrapper around the snapshot.
// The snapshot itself, its records and its assets are the document's JSON
// forms; here are only the case key, the wrapper's two members and the
// origin.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "doc/json/reader.hpp"
#include "doc/json/snapshot.hpp"
#include "doc/json/unexpected.hpp"
#include "doc/json/writer.hpp"
#include "editor/edit/clipboard.hpp"

namespace tavrendol::editor::edit {

namespace {

using doc::json::MapAccess;
using doc::json::Reader;
using doc::json::SeqAccess;
using doc::json::Step;
using doc::json::Unexpected;
using doc::json::Writer;

// The index into CASES is the Case value, so writing and reading convert between them by casting;
// this order must match the enum.
constexpr std::array<std::string_view, 2> CASES{"V2", "PinsV2"};
// Index 0 is written as a bare string and index 1 as a keyed object; read_origin tells them apart
// by the same indices.
constexpr std::array<std::string_view, 2> ORIGINS{"Copy", "Cut"};
// The wrapper's members, in the order of its array form.
constexpr std::array<std::string_view, 2> MEMBERS{"snapshot", "origin"};

constexpr std::string_view CUT_FROM = "from";

// ---- writing -------------------------------------------------------------

void write_origin(Writer& w, const Origin& origin) {
  // A cut becomes {"Cut":{"from":n}}, while a copy falls through to the bare string.
  if (const auto* cut = std::get_if<origin::Cut>(&origin)) {
    w.begin_object();
    w.plain_key(ORIGINS[1]);
    w.begin_object();
    w.plain_key(CUT_FROM);
    w.integer(cut->from);
    w.end_object();
    w.end_object();
    return;
  }
  w.open_string();
  w.raw(ORIGINS[0]);
  w.close_string();
}

// ---- reading -------------------------------------------------------------

// A bare case name where a payload belongs.
bool refuse_bare(Reader& r) { return r.invalid_type(Unexpected::unit_variant(), "newtype variant"); }

// The payload of a cut: {"from":n} with other keys skipped, or [n].
bool read_cut(Reader& r, origin::Cut& out) {
  constexpr std::string_view expecting = "struct Cut";
  return r.read_struct(
      expecting,
      [&](MapAccess& map) {
        bool seen = false;
        const bool members = map.each_key([&](std::string_view key) {
          // An unknown key still has its colon consumed before its value is skipped.
          if (key != CUT_FROM) return map.colon() && r.skip();
          // A second "from" is refused rather than overwriting the first.
          if (seen) return r.duplicate_field(CUT_FROM);
          seen = true;
          return map.colon() && r.read_integer(out.from, "u64");
        });
        // Both the key loop and the presence of "from" must succeed, so an empty object reports
        // the missing field.
        return members && (seen || r.missing_field(CUT_FROM));
      },
      [&](SeqAccess& seq) {
        switch (seq.next()) {
          case Step::Fail: return false;
          // An empty array is a length error reporting zero elements found.
          case Step::End: return r.invalid_length(0, "struct Cut with 1 element");
          case Step::Item: break;
        }
        return r.read_integer(out.from, "u64");
      });
}

// "Copy", {"Copy":null}, or {"Cut":…}; a bare "Cut" carries no key.
bool read_origin(Reader& r, Origin& out) {
  std::size_t index = 0;
  return r.read_enum(std::span<const std::string_view>(ORIGINS), index, [&](std::size_t which, bool braced) {
    if (which == 0) {
      out = origin::Copy{};
      // A braced Copy must carry null as its payload, so {"Copy":null} reads and {"Copy":1} is
      // refused.
      return !braced || r.read_null();
    }
    if (!braced) return refuse_bare(r);
    origin::Cut cut;
    if (!read_cut(r, cut)) return false;
    out = cut;
    return true;
  });
}

bool read_member(Reader& r, std::size_t member, Clipboard& out) {
  // Index 0 reads into the snapshot, and any other index reads into the origin; callers pass only
  // 0 or 1.
  return member == 0 ? doc::json::read_snapshot(r, out.snapshot) : read_origin(r, out.origin);
}

// The wrapper: {"snapshot":…,"origin":…} in any order with other keys
// skipped, or [snapshot, origin].
bool read_wrapper(Reader& r, Clipboard& out) {
  constexpr std::string_view expecting = "struct Clipboard";
  return r.read_struct(
      expecting,
      [&](MapAccess& map) {
        // Bit 0 marks snapshot and bit 1 marks origin, matching MEMBERS indices, so duplicates and
        // absences are checked without a set.
        std::uint32_t seen = 0;
        const bool members = map.each_key([&](std::string_view key) {
          std::size_t member = 0;
          while (member < MEMBERS.size() && MEMBERS[member] != key) ++member;
          // A key matching no member leaves member equal to the array size and is skipped along
          // with its value.
          if (member == MEMBERS.size()) return map.colon() && r.skip();
          const std::uint32_t bit = 1u << member;
          if (seen & bit) return r.duplicate_field(MEMBERS[member]);
          seen |= bit;
          return map.colon() && read_member(r, member, out);
        });
        if (!members) return false;
        // Missing members are reported in MEMBERS order, so a text lacking both names snapshot.
        for (std::size_t member = 0; member < MEMBERS.size(); ++member)
          if (!(seen & (1u << member))) return r.missing_field(MEMBERS[member]);
        return true;
      },
      [&](SeqAccess& seq) {
        for (std::size_t member = 0; member < MEMBERS.size(); ++member) {
          switch (seq.next()) {
            case Step::Fail: return false;
            // member counts the elements already read, so [snapshot] alone reports length 1.
            case Step::End: return r.invalid_length(member, "struct Clipboard with 2 elements");
            case Step::Item: break;
          }
          if (!read_member(r, member, out)) return false;
        }
        return true;
      });
}

}  // namespace

std::optional<std::string> Clipboard::to_json() const {
  std::string out;
  out.reserve(128);
  Writer w(out);
  w.begin_object();
  w.plain_key(CASES[static_cast<std::size_t>(kind)]);
  w.begin_object();
  w.plain_key(MEMBERS[0]);
  // When the snapshot writer refuses, the partly written text is dropped and nothing is returned.
  if (!doc::json::write_snapshot(w, snapshot)) return std::nullopt;
  w.plain_key(MEMBERS[1]);
  write_origin(w, origin);
  w.end_object();
  w.end_object();
  return out;
}

std::optional<Clipboard> Clipboard::from_json(std::string_view text) {
  Reader r(text);
  Clipboard out;
  std::size_t index = 0;
  // The outer case key sets kind and must be braced, since a bare case name carries no wrapper.
  const bool read = r.read_enum(std::span<const std::string_view>(CASES), index, [&](std::size_t which, bool braced) {
    if (!braced) return refuse_bare(r);
    out.kind = static_cast<Case>(which);
    return read_wrapper(r, out);
  });
  // If the reader does not reach its end after the value, the whole clipboard is refused.
  if (!read || !r.end()) return std::nullopt;
  return out;
}

}  // namespace tavrendol::editor::edit
