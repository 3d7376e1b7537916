// Reads arbitrary bytes as every record and value of the document text, and
// as a generic value. What reads must write, read back equal, and write the
// same bytes again; what the generic reader takes, skipping must take too.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "doc/block_model.hpp"
#include "doc/json/block_model.hpp"
#include "doc/json/text.hpp"
#include "doc/json/value.hpp"

namespace {

using namespace tavrendol::doc;

// Prints with explicit lengths because the fuzz input is not NUL-terminated, then aborts so the
// fuzzer records the input as a crash.
[[noreturn]] void broken(const char* what, std::string_view input, std::string_view detail) {
  std::fprintf(stderr, "%s\ninput: %.*s\ndetail: %.*s\n", what, static_cast<int>(input.size()), input.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

template <class T>
void round_trip(std::string_view input) {
  // Reads the text with the default codec for T; a refusal passes only if it names a line other
  // than 0 and carries a message.
  auto first = tavrendol::doc::json::read_text<T>(input);
  if (!first) {
    const tavrendol::doc::json::Error& e = first.error();
    if (e.line == 0 || e.message.empty()) broken("error without place or text", input, e.text());
    return;
  }
  // Writes, reads back and writes again: the value must come back equal and the second writing
  // must give the same bytes, so written text is a fixed point of reading and writing.
  const std::string written = tavrendol::doc::json::to_text(*first);
  auto second = tavrendol::doc::json::read_text<T>(written);
  if (!second) broken("written text does not read back", input, second.error().text());
  if (!(*second == *first)) broken("read back a different value", input, written);
  if (tavrendol::doc::json::to_text(*second) != written) broken("second writing differs", input, written);
}

// An empty type whose codec reads by skipping one value and writes null, letting read_text drive
// the reader's skip over a whole text.
struct Skipped {};
struct SkipCodec {
  static void write(tavrendol::doc::json::Writer& w, const Skipped&) { w.null(); }
  static bool read(tavrendol::doc::json::Reader& r, Skipped&) { return r.skip(); }
};

struct AnyCodec {
  static void write(tavrendol::doc::json::Writer& w, const tavrendol::doc::json::Value&) { w.null(); }
  static bool read(tavrendol::doc::json::Reader& r, tavrendol::doc::json::Value& out) { return tavrendol::doc::json::read_value(r, out); }
};

// Runs the generic reader and the skipper on separate readers over the same input; only one
// direction is checked, so skip may still accept text the generic reader refuses.
void generic(std::string_view input) {
  tavrendol::doc::json::Reader any(input);
  tavrendol::doc::json::Value value;
  const bool read = tavrendol::doc::json::read_value(any, value);
  tavrendol::doc::json::Reader skip(input);
  Skipped s;
  const bool skipped = SkipCodec::read(skip, s);
  if (read && !skipped) broken("skipping refuses what reading takes", input, skip.error().text());
  // Both must stop at the same offset, so skipping consumes exactly the value reading takes.
  if (read && any.offset() != skip.offset()) broken("skipping stops elsewhere", input, "");
  (void)tavrendol::doc::json::read_text<Skipped, SkipCodec>(input);
}

}  // namespace

// Every check sees the same bytes, so one input exercises the generic reader and each record and
// value type.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  generic(input);
  round_trip<tavrendol::doc::GridPoint>(input);
  round_trip<tavrendol::doc::GridRect>(input);
  round_trip<tavrendol::doc::ScreenRect>(input);
  round_trip<tavrendol::doc::Waypoint>(input);
  round_trip<tavrendol::doc::PinSlot>(input);
  round_trip<tavrendol::doc::Label>(input);
  round_trip<tavrendol::doc::Icon>(input);
  round_trip<tavrendol::doc::Block>(input);
  round_trip<tavrendol::doc::Pin>(input);
  round_trip<tavrendol::doc::Route>(input);
  round_trip<tavrendol::doc::Text>(input);
  round_trip<tavrendol::doc::Area>(input);
  round_trip<tavrendol::doc::Image>(input);
  round_trip<tavrendol::doc::RouteLabel>(input);
  return 0;
}
