// Character classes of the classic C locale and heap copies of text, for the INI engine.
// They never consult the process locale, so the file format does not change with the host's.
#pragma once
#include <cstddef>

namespace nIniReference {

inline bool iniIsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool iniIsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool iniIsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
inline unsigned char iniToUpper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// Bounds of the text without leading and trailing white space.
void iniTrimBounds(const char* text, const char** begin, size_t* length);
// Heap copy of length bytes of text, NUL-terminated; none when memory runs out.
char* iniCopyRange(const char* text, size_t length);
// Heap copy without leading and trailing white space; none (or missing text) gives "".
char* iniCopyTrimmed(const char* text);

}  // namespace nIniReference
