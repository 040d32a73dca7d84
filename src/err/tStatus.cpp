// Merge rule and Windows error mapping of the plain status record.
#include "err/tStatus.h"

#include <cstring>

#include "pxidrivertools/winlap/kqWin32Errors.h"

namespace nKqTalvoren_16_2 {

namespace {

// Decides which code a status record keeps and turns Windows error numbers into such codes. New
// codes pass through the four-argument set(), whose result tells merge() whether the other
// record's extension words may follow; setWin32Error() translates first and then takes the same
// path. After construction, the declared size guards every write behind the code, so a short
// record changes in its code alone.
struct tWin32ErrorRow {
  uint32_t m_Win32Error;
  int32_t m_Code;
};

// First matching row wins.
const tWin32ErrorRow kWin32ErrorTable[] = {
    {nWinlap::kWin32IoPending, kStatusOperationPending},
    {nWinlap::kWin32NotEnoughMemory, kqveskerr_memoryFull},
    {nWinlap::kWin32NoSystemResources, kqveskerr_memoryFull},
    {nWinlap::kWin32NotSupported, kqveskerr_featureUnsupported},
    {nWinlap::kWin32InvalidFunction, kqveskerr_featureUnsupported},
    {nWinlap::kWin32GenFailure, kqveskerr_softwareFaultVESKInternalUseOnly},
    {nWinlap::kWin32IoDevice, kqveskerr_softwareFaultVESKInternalUseOnly},
    {nWinlap::kWin32InvalidParameter, kqveskerr_invalidParameter},
    {nWinlap::kWin32FileNotFound, kStatusNotFound},
    {nWinlap::kWin32SemTimeout, kStatusTimeout},
    {nWinlap::kWin32InternalError, kStatusWindowsInternalError},
    {nWinlap::kWin32AccessDenied, kStatusAccessDenied},
    {nWinlap::kWin32NotReady, kStatusDeviceNotReady},
    {nWinlap::kWin32DeviceRemoved, kStatusDeviceRemoved},
    {nWinlap::kWin32HandleEof, kStatusEndOfFile},
    {nWinlap::kWin32InsufficientBuffer, kStatusBufferTooSmall},
    {nWinlap::kWin32InsufficientPower, kStatusNotEnoughPower},
    {nWinlap::kWin32AlreadyExists, kStatusAlreadyExists},
    {nWinlap::kWin32KeyDoesNotExist, kStatusNotFound},
    {nWinlap::kWin32WaitTimeout, kStatusTimeout},
    {nWinlap::kWin32Busy, kStatusBusy},
};

// Copies at most maxChars characters and fills the rest of the field with NUL.
void copyPadded(char* field, size_t fieldSize, const char* text, size_t maxChars) {
  // Clearing first supplies the terminating NUL, as long as maxChars stays below fieldSize.
  std::memset(field, 0, fieldSize);
  if (text == nullptr) return;
  size_t length = std::strlen(text);
  std::memcpy(field, text, length < maxChars ? length : maxChars);
}

}  // namespace

tStatus::tStatus(uint32_t declaredSize) : m_Size(declaredSize), m_Code(0), m_Line(0) {
  std::memset(m_Component, 0, sizeof m_Component);
  std::memset(m_File, 0, sizeof m_File);
  std::memset(m_Extension, 0, sizeof m_Extension);
}

bool tStatus::set(int32_t code, const char* component, const char* file, uint32_t line) {
  const int32_t old = m_Code;
  // With a warning 5 stored, 7 and 0 are refused but -3 is taken; with -3 stored, nothing is.
  if (old == 0 && code == 0) return false;
  if (old < 0) return false;
  if (old > 0 && code >= 0) return false;

  m_Code = code;
  if (m_Size < kFullSize) return true;

  copyPadded(m_Component, sizeof m_Component, component, kComponentChars - 1);
  const size_t fileLength = file ? std::strlen(file) : 0;
  const size_t maxFile = kFileChars - 1;
  if (fileLength <= maxFile) {
    copyPadded(m_File, sizeof m_File, file, maxFile);
  } else {
    // Keep both ends of an over-long path: the start names the tree, the end the file.
    std::memset(m_File, 0, sizeof m_File);
    // 49 + 2 + 49 fills 100 of the 101 bytes, and the memset leaves the NUL in the last. A path of
    // 101 characters loses only those at indexes 49 to 51.
    std::memcpy(m_File, file, 49);
    m_File[49] = '.';
    m_File[50] = '.';
    std::memcpy(m_File + 51, file + fileLength - 49, 49);
  }
  m_Line = line;
  // A zero first word means an empty extension, so the words of a replaced warning do not stay
  // attached to the new error.
  m_Extension[0] = 0;
  return true;
}

void tStatus::setExtension(const uint32_t* words, uint32_t count) {
  if (m_Size < kFullSize) return;
  // One word is reserved for the terminator: with count 12, nine words are copied and the zero
  // lands at index 9.
  if (count > kExtensionWords - 1) count = kExtensionWords - 1;
  for (uint32_t i = 0; i < count; ++i) m_Extension[i] = words[i];
  m_Extension[count] = 0;
}

void tStatus::clear() {
  m_Code = 0;
  if (m_Size < kFullSize) return;
  std::memset(m_Component, 0, sizeof m_Component);
  std::memset(m_File, 0, sizeof m_File);
  m_Line = 0;
  m_Extension[0] = 0;
}

bool tStatus::merge(const tStatus& other) {
  const bool otherFull = other.m_Size >= kFullSize;
  const bool stored = set(other.m_Code, otherFull ? other.m_Component : "",
                          otherFull ? other.m_File : "", otherFull ? other.m_Line : 0);
  if (stored && otherFull && m_Size >= kFullSize) {
    for (uint32_t i = 0; i < kExtensionWords; ++i) {
      m_Extension[i] = other.m_Extension[i];
      if (other.m_Extension[i] == 0) break;
    }
  }
  return stored;
}

int32_t statusCodeFromWin32Error(uint32_t win32Error) {
  if (win32Error == 0) return 0;
  for (const tWin32ErrorRow& row : kWin32ErrorTable) {
    if (row.m_Win32Error == win32Error) return row.m_Code;
  }
  return kqveskerr_softwareFaultVESKInternalUseOnly;
}

bool setWin32Error(tStatus& status, uint32_t win32Error, const char* file, uint32_t line) {
  if (win32Error == 0) return false;
  // False can also mean that the status refused the code, for instance because it already held an
  // error.
  return status.set(statusCodeFromWin32Error(win32Error), file, line);
}

}  // namespace nKqTalvoren_16_2
