#include "kernel/shell_text.hpp"

#include <string_view>

#include "base/utf8.hpp"
#include "base/utf8_check.hpp"

namespace tavrendol::kernel {

std::string repaired(std::string text) {
  auto checked = base::check(text);
  if (checked) return text;
  std::string out;
  out.reserve(text.size() + 2);
  std::string_view rest = text;
  while (!checked) {
    const base::Utf8Error& fault = checked.error();
    out.append(rest.substr(0, fault.valid_up_to));
    base::append(out, U'\uFFFD');
    // A sequence cut short by the end of the text is one bad sequence too.
    const std::size_t skipped = fault.error_len ? *fault.error_len : rest.size() - fault.valid_up_to;
    rest.remove_prefix(fault.valid_up_to + skipped);
    checked = base::check(rest);
  }
  out.append(rest);
  return out;
}

}  // namespace tavrendol::kernel
