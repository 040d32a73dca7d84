// The one UTF-16 to UTF-8 codec of the platform layer, portable. Its rule for invalid input is
// the one Windows applies with WC_ERR_INVALID_CHARS: an unpaired surrogate has no UTF-8 form and
// is refused, never written as a three-byte sequence of its own that no strict reader accepts
// and no other call could name again. File and library paths follow the same rule, so a path
// refused here is refused by every area alike.
#pragma once
#include <cstdint>
#include <string>

namespace nKqTalvoren_16_2 {
namespace nWinlap {

// Reads the code point at text, which is NUL-terminated UTF-16 (the NUL reads as the code
// point 0). Returns the units it takes, 1 or 2 for a surrogate pair, or 0 for an unpaired
// surrogate; never reads past the NUL.
uint32_t decodeUtf16(const char16_t* text, uint32_t& codePoint);

// Writes the UTF-8 form of a code point (at most U+10FFFF, no surrogate) to bytes; returns its
// length, 1 to 4.
uint32_t encodeUtf8(uint32_t codePoint, char (&bytes)[4]);

// Appends NUL-terminated UTF-16 text as UTF-8, without the NUL. False at an unpaired surrogate,
// and out then holds the text before it. Throws std::bad_alloc when memory runs out.
bool appendUtf8(const char16_t* text, std::string& out);

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
