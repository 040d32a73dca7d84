// Code page conversion through MultiByteToWideChar / WideCharToMultiByte.
#include "pxidrivertools/winlap/codepage/kqCodePage.h"

#include <climits>

#include "pxidrivertools/winlap/kqWindows.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 units are wchar_t on Windows");

// The Windows functions take int sizes; a larger buffer is simply used in part.
int clampSize(uint32_t size) { return size > uint32_t(INT_MAX) ? INT_MAX : int(size); }
}  // namespace

uint32_t MultiByteToWide(uint32_t codePage, const char* text, char16_t* buffer, uint32_t bufferUnits,
                         uint32_t& win32Error) {
  // A size of 0 would turn the call into a size query that reports success.
  if (bufferUnits == 0) {
    win32Error = kWin32InvalidParameter;
    return 0;
  }
  const int written = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, -1,
                                          reinterpret_cast<wchar_t*>(buffer), clampSize(bufferUnits));
  if (written <= 0) {
    win32Error = GetLastError();
    return 0;
  }
  win32Error = 0;
  return uint32_t(written);
}

uint32_t WideToUtf8(const char16_t* text, char* buffer, uint32_t bufferBytes, uint32_t& win32Error) {
  if (bufferBytes == 0) {
    win32Error = kWin32InvalidParameter;
    return 0;
  }
  const int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, reinterpret_cast<const wchar_t*>(text),
                                          -1, buffer, clampSize(bufferBytes), nullptr, nullptr);
  if (written <= 0) {
    win32Error = GetLastError();
    return 0;
  }
  win32Error = 0;
  return uint32_t(written);
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
