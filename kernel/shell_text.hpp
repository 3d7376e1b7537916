#pragma once
// Strings the shell sends in events (edited texts, tag texts) arrive as raw
// bytes. Before the engine keeps one, every ill-formed sequence is replaced
// by U+FFFD, so that no record can hold bytes the document text cannot
// write.

#include <string>

namespace tavrendol::kernel {

// The text unchanged when it is UTF-8; otherwise each maximal ill-formed
// subsequence becomes one U+FFFD, as Unicode recommends.
std::string repaired(std::string text);

}  // namespace tavrendol::kernel
