// Random bytes of Windows: RtlGenRandom, exported by advapi32 as SystemFunction036. The DLL does
// not import advapi32 (loading the library must stay cheap and leave nothing behind), so it is
// loaded by its full path in the system directory for the one call and released again; a host
// that uses advapi32 already has it mapped, and the load only counts a reference.
#include "pxidrivertools/winlap/kqWindows.h"
#include "pxidrivertools/winlap/random/kqRandom.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {
using tGenRandom = BOOLEAN(WINAPI*)(PVOID buffer, ULONG length);
constexpr wchar_t kLibraryName[] = L"\\advapi32.dll";
}  // namespace

bool FillSystemRandom(void* buffer, size_t size) {
  if (size > 0xFFFFFFFFu) return false;
  // A full path works on every Windows, with or without the newer search flags.
  wchar_t path[MAX_PATH + sizeof kLibraryName / sizeof kLibraryName[0]];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  for (size_t i = 0; i < sizeof kLibraryName / sizeof kLibraryName[0]; ++i) path[length + i] = kLibraryName[i];
  const DWORD lastError = GetLastError();
  HMODULE library = LoadLibraryExW(path, nullptr, 0);
  bool filled = false;
  if (library != nullptr) {
    const tGenRandom generate = reinterpret_cast<tGenRandom>(
        reinterpret_cast<void*>(GetProcAddress(library, "SystemFunction036")));
    filled = generate != nullptr && generate(buffer, static_cast<ULONG>(size)) != FALSE;
    FreeLibrary(library);
  }
  SetLastError(lastError);
  return filled;
}

uint64_t GetVaryingValue() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  uint64_t value = uint64_t(counter.QuadPart);
  value ^= (uint64_t(now.dwHighDateTime) << 32 | now.dwLowDateTime) * 0x9E3779B97F4A7C15ull;
  value ^= (uint64_t(GetCurrentProcessId()) << 32 | GetCurrentThreadId()) * 0xC2B2AE3D27D4EB4Full;
  return value;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
