#pragma once
// Canonical JSON: the one text of a JSON value that the manifest's digest
// chain covers. Object members are written with their keys in byte order,
// numbers in their shortest form, and no white space anywhere.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tavrendol::store::manifest {

struct Json;
using JsonArray = std::vector<Json>;
// Members in the order they were collected; the writer sorts them.
using JsonObject = std::vector<std::pair<std::string, Json>>;

struct Json {
  std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, JsonArray, JsonObject> value;

  // A float number; a value that is not finite becomes null.
  static Json number(double v);
};

// Appends the canonical text of the value.
void write_canonical(const Json& value, std::string& out);

// The shortest text that reads back to the same 64-bit float: integral
// values keep a ".0" ("0.0", "-0.0", "1000000000000000.0"), exponent form from
// 1e16 up and below 1e-5 ("1e16", "1.5e-7").
void write_float(double v, std::string& out);

// A JSON string: quotation mark and reverse solidus escaped, \b \t \n \f \r,
// other control bytes as \u00xx, everything else (the solidus and all non-ASCII
// text included) as it is.
void write_string(std::string_view text, std::string& out);

}  // namespace tavrendol::store::manifest
