// The only way in for <windows.h>: platform-layer implementation files include this header, and
// no portable header ever does.
#pragma once
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "pxidrivertools/winlap/kqWin32Errors.h"

// The portable names hold the system's numbers (ERROR_INSUFFICIENT_POWER, 639, has no macro in the
// MinGW headers).
static_assert(nKqTalvoren_16_2::nWinlap::kWin32InvalidFunction == ERROR_INVALID_FUNCTION, "");
// The Windows search hands GetLastError() on unchanged, and ListFiles compares it with this
// constant to tell "nothing matches" from a failed search. With a different value, an empty result
// would be reported as a failure.
static_assert(nKqTalvoren_16_2::nWinlap::kWin32FileNotFound == ERROR_FILE_NOT_FOUND, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32PathNotFound == ERROR_PATH_NOT_FOUND, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32AccessDenied == ERROR_ACCESS_DENIED, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32InvalidHandle == ERROR_INVALID_HANDLE, "");
// The POSIX search also returns this number, for a caught bad_alloc and for ENOMEM from readdir.
static_assert(nKqTalvoren_16_2::nWinlap::kWin32NotEnoughMemory == ERROR_NOT_ENOUGH_MEMORY, "");
// The POSIX firmware layer gives this number for an entry point it does not recognise and for a
// file over its size limit.
static_assert(nKqTalvoren_16_2::nWinlap::kWin32InvalidData == ERROR_INVALID_DATA, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32NotReady == ERROR_NOT_READY, "");
// Stands in on both platforms for a failure without a number of its own: an unmapped errno, or a
// failed FindNextFileW whose last error is 0.
static_assert(nKqTalvoren_16_2::nWinlap::kWin32GenFailure == ERROR_GEN_FAILURE, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32HandleEof == ERROR_HANDLE_EOF, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32NotSupported == ERROR_NOT_SUPPORTED, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32FileExists == ERROR_FILE_EXISTS, "");
// The POSIX firmware call answers a provider other than 'RSMB' with this number.
static_assert(nKqTalvoren_16_2::nWinlap::kWin32InvalidParameter == ERROR_INVALID_PARAMETER, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32DiskFull == ERROR_DISK_FULL, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32SemTimeout == ERROR_SEM_TIMEOUT, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32InsufficientBuffer == ERROR_INSUFFICIENT_BUFFER, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32ModuleNotFound == ERROR_MOD_NOT_FOUND, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32ProcedureNotFound == ERROR_PROC_NOT_FOUND, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32Busy == ERROR_BUSY, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32AlreadyExists == ERROR_ALREADY_EXISTS, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32FilenameExcedRange == ERROR_FILENAME_EXCED_RANGE, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32MoreData == ERROR_MORE_DATA, "");
// The system names this one without the ERROR_ prefix, though it shares the same number space.
static_assert(nKqTalvoren_16_2::nWinlap::kWin32WaitTimeout == WAIT_TIMEOUT, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32IoPending == ERROR_IO_PENDING, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32KeyDeleted == ERROR_KEY_DELETED, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32NoUnicodeTranslation == ERROR_NO_UNICODE_TRANSLATION, "");
// The POSIX search reports a directory read that breaks off with this number, unless memory ran
// out.
static_assert(nKqTalvoren_16_2::nWinlap::kWin32IoDevice == ERROR_IO_DEVICE, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32InternalError == ERROR_INTERNAL_ERROR, "");
static_assert(nKqTalvoren_16_2::nWinlap::kWin32NoSystemResources == ERROR_NO_SYSTEM_RESOURCES, "");
// Nothing derives these checks from kqWin32Errors.h: a constant added there is compared with the
// system's value only once it has a line of its own here.
static_assert(nKqTalvoren_16_2::nWinlap::kWin32DeviceRemoved == ERROR_DEVICE_REMOVED, "");
