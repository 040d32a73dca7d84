// Windows error numbers turned into statuses: the step between the platform layer, which
// reports only Windows error numbers, and the status records of every layer above it.
#pragma once
#include <cstdint>

#include "err/tStatus.h"
#include "pxidrivertools/winlap/sync/kqCriticalSection.h"

namespace nKqTalvoren_16_2 {

// Maps a Windows error number to a status code (0 for no error, -52003 for an unknown number).
int32_t statusCodeFromWin32Error(uint32_t win32Error);

// Records a Windows error at the given site; error 0 sets nothing. True when stored.
bool setWin32Error(tStatus& status, uint32_t win32Error, const char* file, uint32_t line);

// Sets up the critical section only when the status holds no error; a failure to set it up is
// recorded in the status at the lock's own site and leaves the section unusable. True when the
// section is set up.
bool createCriticalSection(nWinlap::tCriticalSection& section, tStatus& status);

}  // namespace nKqTalvoren_16_2
