// The Windows error numbers the library names, one constant per number. The platform layer
// reports errors as these numbers on every platform (the POSIX layer gives the number Windows
// would give for the same case), so portable code compares against these names and never
// against bare literals. Portable: no <windows.h>; the Windows layer checks the values against
// the system's own macros.
#pragma once
#include <cstdint>

namespace nKqTalvoren_16_2 {
namespace nWinlap {

constexpr uint32_t kWin32InvalidFunction = 1;          // ERROR_INVALID_FUNCTION
constexpr uint32_t kWin32FileNotFound = 2;             // ERROR_FILE_NOT_FOUND: also "no match" of a search
constexpr uint32_t kWin32PathNotFound = 3;             // ERROR_PATH_NOT_FOUND
constexpr uint32_t kWin32AccessDenied = 5;             // ERROR_ACCESS_DENIED
constexpr uint32_t kWin32InvalidHandle = 6;            // ERROR_INVALID_HANDLE
constexpr uint32_t kWin32NotEnoughMemory = 8;          // ERROR_NOT_ENOUGH_MEMORY
constexpr uint32_t kWin32InvalidData = 13;             // ERROR_INVALID_DATA
constexpr uint32_t kWin32NoMoreFiles = 18;             // ERROR_NO_MORE_FILES: a search's end
constexpr uint32_t kWin32NotReady = 21;                // ERROR_NOT_READY
constexpr uint32_t kWin32GenFailure = 31;              // ERROR_GEN_FAILURE
constexpr uint32_t kWin32HandleEof = 38;               // ERROR_HANDLE_EOF
constexpr uint32_t kWin32NotSupported = 50;            // ERROR_NOT_SUPPORTED
constexpr uint32_t kWin32FileExists = 80;              // ERROR_FILE_EXISTS
constexpr uint32_t kWin32InvalidParameter = 87;        // ERROR_INVALID_PARAMETER
constexpr uint32_t kWin32DiskFull = 112;               // ERROR_DISK_FULL
constexpr uint32_t kWin32SemTimeout = 121;             // ERROR_SEM_TIMEOUT
constexpr uint32_t kWin32InsufficientBuffer = 122;     // ERROR_INSUFFICIENT_BUFFER
constexpr uint32_t kWin32ModuleNotFound = 126;         // ERROR_MOD_NOT_FOUND
constexpr uint32_t kWin32ProcedureNotFound = 127;      // ERROR_PROC_NOT_FOUND
constexpr uint32_t kWin32Busy = 170;                   // ERROR_BUSY
constexpr uint32_t kWin32AlreadyExists = 183;          // ERROR_ALREADY_EXISTS
constexpr uint32_t kWin32FilenameExcedRange = 206;     // ERROR_FILENAME_EXCED_RANGE
constexpr uint32_t kWin32MoreData = 234;               // ERROR_MORE_DATA
constexpr uint32_t kWin32WaitTimeout = 258;            // WAIT_TIMEOUT
constexpr uint32_t kWin32InsufficientPower = 639;      // ERROR_INSUFFICIENT_POWER
constexpr uint32_t kWin32IoPending = 997;              // ERROR_IO_PENDING
constexpr uint32_t kWin32KeyDeleted = 1018;            // ERROR_KEY_DELETED
constexpr uint32_t kWin32NoUnicodeTranslation = 1113;  // ERROR_NO_UNICODE_TRANSLATION
constexpr uint32_t kWin32IoDevice = 1117;              // ERROR_IO_DEVICE
constexpr uint32_t kWin32InternalError = 1359;         // ERROR_INTERNAL_ERROR
constexpr uint32_t kWin32NoSystemResources = 1450;     // ERROR_NO_SYSTEM_RESOURCES
constexpr uint32_t kWin32DeviceRemoved = 1617;         // ERROR_DEVICE_REMOVED
constexpr uint32_t kWin32KeyDoesNotExist = 0xE0000204u;  // ERROR_KEY_DOES_NOT_EXIST (device setup)

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
