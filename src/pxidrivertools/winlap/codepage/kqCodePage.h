// Code page conversion of the platform: narrow text (the ANSI code page or UTF-8) to UTF-16 and
// UTF-16 to UTF-8, both rejecting input that does not convert. Results and errors follow the
// Windows conversion functions, so portable callers see the same numbers on every platform.
#pragma once
#include <cstdint>

#include "pxidrivertools/winlap/kqWin32Errors.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

constexpr uint32_t kCodePageAnsi = 0;      // the system's ANSI code page
constexpr uint32_t kCodePageUtf8 = 65001;

// Converts the NUL-terminated text, its NUL included, into buffer (bufferUnits > 0 units).
// Returns the units written, NUL included; on failure returns 0 and sets win32Error: 1113 for
// input that does not convert, 122 when the buffer is too small, 87 for an unknown code page.
uint32_t MultiByteToWide(uint32_t codePage, const char* text, char16_t* buffer, uint32_t bufferUnits,
                         uint32_t& win32Error);

// The same from NUL-terminated UTF-16 to UTF-8 (bufferBytes > 0); an unpaired surrogate gives 1113.
uint32_t WideToUtf8(const char16_t* text, char* buffer, uint32_t bufferBytes, uint32_t& win32Error);

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
