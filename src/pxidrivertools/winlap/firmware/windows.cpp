// The firmware table call of the Windows kernel, imported from kernel32 as it is.
#include "pxidrivertools/winlap/kqWindows.h"
#include "pxidrivertools/winlap/firmware/kqFirmware.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {

uint32_t getSystemFirmwareTableNative(uint32_t provider, uint32_t tableId, void* buffer, uint32_t bufferSize,
                                      uint32_t* win32Error) {
  const UINT result = GetSystemFirmwareTable(provider, tableId, buffer, bufferSize);
  if (result == 0 && win32Error != nullptr) *win32Error = GetLastError();
  return result;
}

}  // namespace

const tFirmwareCalls& nativeFirmwareCalls() {
  static const tFirmwareCalls calls = {getSystemFirmwareTableNative};
  return calls;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
