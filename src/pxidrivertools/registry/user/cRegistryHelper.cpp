// Registry values of HKEY_LOCAL_MACHINE, read through the platform's registry keys.
#include "pxidrivertools/registry/user/cRegistryHelper.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "pxidrivertools/stringutil/stringutil.h"
#include "pxidrivertools/win32status/kqWin32Status.h"
#include "pxidrivertools/winlap/registry/kqRegistry.h"

namespace nKqTalvoren_16_2 {

namespace {

constexpr const char* kSiteFile = "pxidrivertools\\registry\\user\\cregistryhelper";
constexpr uint32_t kMappedErrorLine = 1119;
constexpr uint32_t kFallbackErrorLine = 1123;

// A mapped status when the table knows the Windows error, else -52003; the second set only
// stays when the first stored nothing.
void recordWin32Error(tStatus& status, uint32_t win32Error) {
  setWin32Error(status, win32Error, kSiteFile, kMappedErrorLine);
  status.set(kqveskerr_softwareFaultVESKInternalUseOnly, kSiteFile, kFallbackErrorLine);
}

bool isStringType(uint32_t type) { return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz; }

// malloc never asked for 0 bytes, whose result may be null without any failure.
unsigned char* AllocateBuffer(uint32_t size, tStatus& status) {
  unsigned char* buffer = static_cast<unsigned char*>(std::malloc(size == 0 ? 1 : size));
  if (buffer == nullptr) setOutOfMemory(status);
  return buffer;
}

// Adds the NULs a string value lacks: one when the last byte is not NUL, and for a multi-string
// one more when the byte before it is not NUL (bytes that do not exist count as not NUL).
// Returns the buffer to use, or nullptr (old buffer released) when memory runs out.
unsigned char* TerminateStringValue(unsigned char* buffer, uint32_t type, uint32_t& size, tStatus& status) {
  uint32_t missing = 0;
  if (size < 1 || buffer[size - 1] != 0) ++missing;
  if (type == kRegMultiSz && (size < 2 || buffer[size - 2] != 0)) ++missing;
  if (missing == 0) return buffer;

  unsigned char* larger = AllocateBuffer(size + missing, status);
  if (larger != nullptr) {
    std::memcpy(larger, buffer, size);
    std::memset(larger + size, 0, missing);
    size += missing;
  }
  std::free(buffer);
  return larger;
}

// Turns the ANSI text at the start of the buffer into UTF-8, in place or in a buffer of exactly
// the UTF-8 length. Returns nullptr (buffer released) on failure.
unsigned char* ConvertToUtf8(unsigned char* buffer, uint32_t& size, tStatus& status) {
  std::u16string wide;
  std::string utf8;
  ToWide(reinterpret_cast<const char*>(buffer), wide, kTextAnsi, status);
  ToUtf8(wide.c_str(), utf8, status);
  if (status.isError()) {
    std::free(buffer);
    return nullptr;
  }
  const size_t needed = utf8.size() + 1;
  if (needed > size) {
    std::free(buffer);
    buffer = AllocateBuffer(uint32_t(needed), status);
    if (buffer == nullptr) return nullptr;
    size = uint32_t(needed);
  }
  std::memcpy(buffer, utf8.c_str(), needed);
  return buffer;
}

}  // namespace

unsigned char* cRegistryHelper::ReadValue(const char* keyPath, const char* valueName, uint32_t& type, uint32_t& size,
                                          tStatus& status) {
  if (status.isError()) return nullptr;
  type = 0;
  size = 0;

  nWinlap::tRegistryKey key;
  uint32_t win32Error = key.openLocalMachine(keyPath);
  if (win32Error != 0) {
    recordWin32Error(status, win32Error);
    return nullptr;
  }

  uint32_t valueType = 0;
  uint32_t bufferSize = 0;
  win32Error = key.queryValue(valueName, valueType, nullptr, bufferSize);
  if (win32Error != 0) {
    recordWin32Error(status, win32Error);
    return nullptr;
  }
  unsigned char* buffer = AllocateBuffer(bufferSize, status);
  if (status.isError()) {
    std::free(buffer);
    return nullptr;
  }
  // The data may have shrunk since the size was asked for; what was read is what counts.
  uint32_t dataSize = bufferSize;
  win32Error = key.queryValue(valueName, valueType, buffer, dataSize);
  if (win32Error != 0) {
    recordWin32Error(status, win32Error);
    std::free(buffer);
    return nullptr;
  }
  key.close();

  if (!isStringType(valueType)) {
    type = valueType;
    size = dataSize;
    return buffer;
  }
  buffer = TerminateStringValue(buffer, valueType, dataSize, status);
  if (buffer == nullptr) return nullptr;
  buffer = ConvertToUtf8(buffer, dataSize, status);
  if (buffer == nullptr) return nullptr;
  type = valueType;
  size = dataSize;
  return buffer;
}

}  // namespace nKqTalvoren_16_2
