#include "doc/json/document.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "base/debug.hpp"
#include "doc/json/asset.hpp"
#include "doc/json/block_model.hpp"
#include "doc/json/codec.hpp"
#include "doc/json/ids.hpp"
#include "doc/json/value.hpp"
#include "doc/unsupported_version.hpp"

namespace tavrendol::doc::json {

namespace {

template <class Map>
void write_map(Writer& w, std::string_view key, const Map& map) {
  if (map.empty()) return;
  w.plain_key(key);
  Codec<Map>::write(w, map);
}

std::expected<void, WriteError> write_assets(Writer& w, const AssetMap& assets) {
  if (assets.empty()) return {};
  w.plain_key("assets");
  w.begin_object();
  for (const auto& [digest, asset] : assets) {
    Codec<AssetHash>::write_key(w, digest);
    if (auto written = write_asset(w, asset); !written) return written;
  }
  w.end_object();
  return {};
}

// The key of a record map: an identifier of the map's kind other than the
// zero one, which means none and so can name no record.
template <class K>
struct RecordKey {
  static void write_key(Writer& w, Id<K> key) { Codec<Id<K>>::write_key(w, key); }
  static bool read_key(Reader& r, std::string_view text, Id<K>& out) {
    if (!Codec<Id<K>>::read_key(r, text, out)) return false;
    if (!out.is_none()) return true;
    return r.fail(base::debug_string(text) + " names no " + std::string(K::word) + ": records are numbered from 1");
  }
};

template <class K>
using RecordMap = MapOf<RecordKey<K>, Codec<std::shared_ptr<const kind::Record<K>>>>;

// A record map read as RecordMap reads it, step by step (key, colon, record),
// keeping nothing: each record is read into one of its own and dropped.
template <class K>
bool check_record_map(Reader& r) {
  return r.read_map(RecordMap<K>::expecting, [&](MapAccess& map) {
    return map.each_key([&](std::string_view text) {
      Id<K> key{};
      if (!RecordKey<K>::read_key(r, text, key)) return false;
      if (!map.colon()) return false;
      kind::Record<K> record{};
      return Codec<kind::Record<K>>::read(r, record);
    });
  });
}

// Whether the record maps read are kept (read_document) or only checked.
enum class Keep : bool { Records, Nothing };

// The top-level keys that name a field of their own.
// The seven record maps' keys take one value each, in kind order.
enum class Key : std::uint8_t {
  Version,
  Records,
  Assets = Records + KIND_COUNT,
  Name,
  Top,
  Other,
};

// The record maps' keys follow "version", in kind order.
template <class K>
constexpr Key key_of_kind() noexcept {
  return static_cast<Key>(static_cast<unsigned>(Key::Records) + K::index);
}

Key key_of(std::string_view key) noexcept {
  if (key == "version") return Key::Version;
  Key found = Key::Other;
  kind::all_kinds([&]<class K>() {
    if (key != kind::Table<K>::key) return true;
    found = key_of_kind<K>();
    return false;
  });
  if (found != Key::Other) return found;
  if (key == "assets") return Key::Assets;
  if (key == "name") return Key::Name;
  if (key == "top") return Key::Top;
  return Key::Other;
}

// A "name" or "top" member, kept whole until the object has ended: only then
// are they checked, after the version.
struct TitleMember {
  Key key;
  Value value;
};

// What the top-level object has given so far.
struct Fields {
  Content content;
  bool has_version = false;
  std::uint32_t maps_seen = 0;  // bit per Key
  std::vector<TitleMember> title;
};

template <Keep keep>
bool read_member(Reader& r, MapAccess& map, std::string_view key_text, Fields& fields) {
  Content& c = fields.content;
  const Key key = key_of(key_text);
  switch (key) {
    case Key::Version: {
      if (fields.has_version) return r.duplicate_field("version");
      fields.has_version = true;
      if (!map.colon() || !Codec<std::uint32_t>::read(r, c.version)) return false;
      // Refused at once: whatever follows may be a format this build does
      // not know, so nothing after it is looked at.
      if (c.version > VERSION) return r.fail(UnsupportedVersion{c.version}.message());
      return true;
    }
    case Key::Name:
    case Key::Top:
    case Key::Other: {
      if (!map.colon()) return false;
      if (key == Key::Other) {
        Value ignored;
        return read_value(r, ignored);
      }
      TitleMember& member = fields.title.emplace_back(TitleMember{key, {}});
      return read_value(r, member.value);
    }
    default: break;
  }
  const std::uint32_t bit = 1u << static_cast<unsigned>(key);
  if (fields.maps_seen & bit) return r.duplicate_field(key_text);
  fields.maps_seen |= bit;
  if (!map.colon()) return false;
  if (key == Key::Assets) return MapOf<Codec<AssetHash>, AssetReader>::read(r, c.assets);
  bool read = false;
  kind::all_kinds([&]<class K>() {
    if (key != key_of_kind<K>()) return true;
    if constexpr (keep == Keep::Records) {
      read = RecordMap<K>::read(r, c.records<K>());
    } else {
      read = check_record_map<K>(r);
    }
    return false;
  });
  return read;
}

// The name and top from the kept members, in the order met. Errors are
// placed where reading stopped: after the closing brace.
bool read_title(Reader& r, const std::vector<TitleMember>& members, TitleBlock& out) {
  bool has_name = false;
  bool has_top = false;
  for (const TitleMember& m : members) {
    if (m.key == Key::Name) {
      if (has_name) return r.duplicate_field("name");
      has_name = true;
      if (m.value.kind != Value::Kind::String) return r.invalid_type(m.value.unexpected(), "a string");
      out.name = m.value.string;
    } else {
      if (has_top) return r.duplicate_field("top");
      has_top = true;
      if (m.value.kind != Value::Kind::String) {
        return r.invalid_type(m.value.unexpected(), Codec<BlockId>::expecting());
      }
      // Read as a map key is: a refusal is placed where reading stopped.
      if (!Codec<BlockId>::read_key(r, m.value.string, out.top)) return false;
    }
  }
  return true;
}

}  // namespace

std::expected<void, WriteError> write_document(std::string& out, const Document& document) {
  const Content& c = document.content();
  const std::size_t start = out.size();
  write_opening(out, document);
  Writer w(out);
  kind::for_each_kind([&]<class K>() { write_map(w, kind::Table<K>::key, c.records<K>()); });
  if (auto written = write_assets(w, c.assets); !written) {
    out.resize(start);
    return written;
  }
  w.end_object();
  return {};
}

void write_opening(std::string& out, const Document& document) {
  const Content& c = document.content();
  Writer w(out);
  w.begin_object();
  w.plain_key("version");
  w.integer(c.version);
  if (!c.title_block.name.empty()) {
    w.plain_key("name");
    w.string(c.title_block.name);
  }
  if (!c.title_block.top.is_none()) {
    w.plain_key("top");
    Codec<BlockId>::write(w, c.title_block.top);
  }
}

template <class K>
void write_map_opening(std::string& out) {
  // Every map follows "version" at least.
  out += ',';
  out += '"';
  out += kind::Table<K>::key;
  out += "\":{";
}

template <class K>
std::size_t write_entries(std::string& out, const kind::Map<K>& map, std::uint32_t from, std::uint64_t to,
                          bool after_others) {
  // The writer puts a comma before every key but one that follows "{": a
  // mark in front of the first entry says which, and goes again after.
  const std::size_t mark = out.size();
  out += after_others ? ' ' : '{';
  Writer w(out);
  std::size_t written = 0;
  for (auto it = map.lower_bound(Id<K>(from)); it != map.end() && it->first.value < to; ++it, ++written) {
    RecordKey<K>::write_key(w, it->first);
    Codec<std::shared_ptr<const kind::Record<K>>>::write(w, it->second);
  }
  out.erase(mark, 1);
  return written;
}

#define TAVRENDOL_DOCUMENT_SLICES(K)                                                                  \
  template void write_map_opening<K>(std::string&);                                                   \
  template std::size_t write_entries<K>(std::string&, const kind::Map<K>&, std::uint32_t, std::uint64_t, \
                                        bool);
TAVRENDOL_DOCUMENT_SLICES(BlockKind)
TAVRENDOL_DOCUMENT_SLICES(PinKind)
TAVRENDOL_DOCUMENT_SLICES(RouteKind)
TAVRENDOL_DOCUMENT_SLICES(RouteLabelKind)
TAVRENDOL_DOCUMENT_SLICES(TextKind)
TAVRENDOL_DOCUMENT_SLICES(AreaKind)
TAVRENDOL_DOCUMENT_SLICES(ImageKind)
#undef TAVRENDOL_DOCUMENT_SLICES

std::expected<std::string, WriteError> document_text(const Document& document) {
  std::string out;
  if (auto written = write_document(out, document); !written) return std::unexpected(written.error());
  return out;
}

namespace {

// The top-level object and the title, checked; the fields read are left in
// `fields`.
template <Keep keep>
bool read_fields(Reader& r, Fields& fields) {
  const bool read = r.read_map("struct Content", [&](MapAccess& map) {
    return map.each_key([&](std::string_view key) { return read_member<keep>(r, map, key, fields); });
  });
  if (!read) return false;
  if (!fields.has_version) return r.missing_field("version");
  return read_title(r, fields.title, fields.content.title_block);
}

}  // namespace

std::expected<Document, Error> read_document(std::string_view text) {
  Reader r(text);
  Fields fields;
  if (!read_fields<Keep::Records>(r, fields)) return std::unexpected(r.error());
  Document document(std::move(fields.content));
  if (!r.end()) return std::unexpected(r.error());
  return document;
}

std::expected<void, Error> check_document(std::string_view text) {
  Reader r(text);
  Fields fields;
  if (!read_fields<Keep::Nothing>(r, fields) || !r.end()) return std::unexpected(r.error());
  return {};
}

std::expected<Document, Error> read_document(std::span<const std::uint8_t> bytes) {
  return read_document(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace tavrendol::doc::json
