// The table from Windows error numbers to status codes, and the lock's failure site.
#include "pxidrivertools/win32status/kqWin32Status.h"

#include "pxidrivertools/winlap/kqWin32Errors.h"

namespace nKqTalvoren_16_2 {

namespace {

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

// A lock that cannot be set up is reported at the site of the sync layer, whose line is the one
// of the platform's create call (the two platform files differ).
constexpr const char* kSyncSiteFile = "pxidrivertools\\winlap\\sync";
#if defined(_WIN32)
constexpr uint32_t kSyncCreateFailedLine = 18;
#else
constexpr uint32_t kSyncCreateFailedLine = 24;
#endif

}  // namespace

int32_t statusCodeFromWin32Error(uint32_t win32Error) {
  if (win32Error == 0) return 0;
  for (const tWin32ErrorRow& row : kWin32ErrorTable) {
    if (row.m_Win32Error == win32Error) return row.m_Code;
  }
  return kqveskerr_softwareFaultVESKInternalUseOnly;
}

bool setWin32Error(tStatus& status, uint32_t win32Error, const char* file, uint32_t line) {
  if (win32Error == 0) return false;
  return status.set(statusCodeFromWin32Error(win32Error), file, line);
}

bool createCriticalSection(nWinlap::tCriticalSection& section, tStatus& status) {
  if (status.isError()) return false;
  const uint32_t win32Error = section.create();
  if (section.isCreated()) return true;
  setWin32Error(status, win32Error, kSyncSiteFile, kSyncCreateFailedLine);
  return false;
}

}  // namespace nKqTalvoren_16_2
