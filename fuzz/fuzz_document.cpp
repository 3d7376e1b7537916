// Reads arbitrary bytes as a document text, a clipboard snapshot, an asset
// and a Base64 text. Checking a document text must answer as reading it
// does, with the same error. A document that reads must write (unless an SVG
// payload read from a byte array is not UTF-8), read back equal, and write
// the same bytes again; accepted Base64 must be the one canonical text of its
// bytes; every refusal must carry a message and a place.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/base64.hpp"
#include "base/utf8.hpp"
#include "base/utf8_check.hpp"
#include "doc/json/asset.hpp"
#include "doc/json/document.hpp"
#include "doc/json/snapshot.hpp"
#include "doc/json/text.hpp"
#include "fuzz/assets.hpp"

namespace {

using namespace tavrendol;
using namespace tavrendol::doc;

[[noreturn]] void broken(const char* what, std::string_view input, std::string_view detail) {
  std::fprintf(stderr, "%s\ninput: %.*s\ndetail: %.*s\n", what, static_cast<int>(input.size()), input.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

void placed(const tavrendol::doc::json::Error& e, std::string_view input) {
  if (e.line == 0 || e.message.empty()) broken("error without place or text", input, e.text());
}

bool holds_unwritable_svg(const tavrendol::doc::Document& doc) {
  for (const auto& [digest, asset] : doc.assets()) {
    if (tavrendol::fuzzing::unwritable_svg(asset)) return true;
  }
  return false;
}

void document_round_trip(std::string_view input) {
  auto first = tavrendol::doc::json::read_document(input);
  // Checking keeps nothing but must answer what reading answers.
  auto checked = tavrendol::doc::json::check_document(input);
  if (checked.has_value() != first.has_value()) broken("checking and reading disagree", input, "");
  if (!first && checked.error().text() != first.error().text())
    broken("checking and reading fail apart", input, checked.error().text() + " / " + first.error().text());
  if (!first) return placed(first.error(), input);
  auto written = tavrendol::doc::json::document_text(*first);
  if (!written) {
    if (!holds_unwritable_svg(*first)) broken("write refused a writable document", input, written.error().message());
    return;
  }
  auto second = tavrendol::doc::json::read_document(*written);
  if (!second) broken("written text does not read back", input, second.error().text());
  if (!(second->content() == first->content())) broken("read back a different document", input, *written);
  if (!(second->allocator() == first->allocator())) broken("read back a different allocator", input, *written);
  auto again = tavrendol::doc::json::document_text(*second);
  if (!again || *again != *written) broken("second writing differs", input, *written);
}

void snapshot(std::string_view input) {
  auto got = tavrendol::doc::json::read_snapshot(input);
  if (!got) placed(got.error(), input);
}

void asset_round_trip(std::string_view input) {
  auto first = tavrendol::doc::json::read_text<tavrendol::doc::Asset, tavrendol::doc::json::AssetReader>(input);
  if (!first) return placed(first.error(), input);
  std::string out;
  tavrendol::doc::json::Writer w(out);
  if (!tavrendol::doc::json::write_asset(w, *first)) return;
  auto second = tavrendol::doc::json::read_text<tavrendol::doc::Asset, tavrendol::doc::json::AssetReader>(out);
  if (!second || !(*second == *first)) broken("asset does not read back", input, out);
}

void base64_canonical(std::string_view input) {
  auto bytes = tavrendol::base::decode(input);
  if (!bytes) {
    if (tavrendol::base::message(bytes.error()).empty()) broken("decode error without text", input, "");
    return;
  }
  if (tavrendol::base::encode(*bytes) != input) broken("accepted text is not canonical", input, "");
}

void utf8_agrees(std::string_view input) {
  const auto checked = tavrendol::base::check(input);
  const auto first = tavrendol::base::first_invalid(input);
  if (checked.has_value() != !first.has_value()) broken("utf-8 checks disagree", input, "");
  if (!checked && checked.error().valid_up_to != *first) broken("utf-8 checks place the fault apart", input, "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  document_round_trip(input);
  snapshot(input);
  asset_round_trip(input);
  base64_canonical(input);
  utf8_agrees(input);
  return 0;
}
