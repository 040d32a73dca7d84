// The runtime's TLS indexes and semaphores, recorded as it takes them. The build links the DLL
// with -Wl,--wrap for the runtime's two imports that take them (TlsAlloc, CreateSemaphoreW), so
// its references to the import slots resolve to the recording slots below, which call the real
// imports. Nothing is patched at run time.
#include "pxidrivertools/winlap/kqWindows.h"
#include "pxidrivertools/winlap/runtime/kqRuntimeRelease.h"

namespace __gnu_cxx {
// libstdc++'s own: returns the emergency exception pool.
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {

// The runtime takes one TLS index and two or three semaphores; the rest is headroom. What does
// not fit is not recorded (and so kept, as without this area).
constexpr LONG kMaxTlsIndexes = 8;
constexpr LONG kMaxSemaphores = 32;
DWORD gTlsIndexes[kMaxTlsIndexes];
HANDLE gSemaphores[kMaxSemaphores];
volatile LONG gTlsCount = 0;
volatile LONG gSemaphoreCount = 0;

}  // namespace

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2

extern "C" {
extern DWORD(WINAPI* const kqRealTlsAlloc)() __asm__("___real__imp__TlsAlloc@0");
extern HANDLE(WINAPI* const kqRealCreateSemaphoreW)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR) __asm__(
    "___real__imp__CreateSemaphoreW@16");
}

namespace {

using namespace nKqTalvoren_16_2::nWinlap;

DWORD WINAPI recordingTlsAlloc() {
  const DWORD index = kqRealTlsAlloc();
  if (index != TLS_OUT_OF_INDEXES) {
    const LONG slot = InterlockedIncrement(&gTlsCount) - 1;
    if (slot < kMaxTlsIndexes) gTlsIndexes[slot] = index;
  }
  return index;
}

HANDLE WINAPI recordingCreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initial, LONG maximum, LPCWSTR name) {
  const HANDLE semaphore = kqRealCreateSemaphoreW(attributes, initial, maximum, name);
  if (semaphore != nullptr) {
    const LONG slot = InterlockedIncrement(&gSemaphoreCount) - 1;
    if (slot < kMaxSemaphores) gSemaphores[slot] = semaphore;
  }
  return semaphore;
}

}  // namespace

// The slots the runtime's calls now go through (external: a const object would be local).
extern "C" {
extern DWORD(WINAPI* const kqWrapTlsAlloc)() __asm__("___wrap__imp__TlsAlloc@0");
extern HANDLE(WINAPI* const kqWrapCreateSemaphoreW)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR) __asm__(
    "___wrap__imp__CreateSemaphoreW@16");
}
DWORD(WINAPI* const kqWrapTlsAlloc)() = recordingTlsAlloc;
HANDLE(WINAPI* const kqWrapCreateSemaphoreW)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR) = recordingCreateSemaphoreW;

namespace nKqTalvoren_16_2 {
namespace nWinlap {

tRuntimeHoldings runtimeHoldings() {
  tRuntimeHoldings holdings;
  holdings.m_TlsIndexes = static_cast<uint32_t>(gTlsCount);
  holdings.m_Semaphores = static_cast<uint32_t>(gSemaphoreCount);
  return holdings;
}

void releaseRuntime() {
  __gnu_cxx::__freeres();
  const LONG semaphores = InterlockedExchange(&gSemaphoreCount, 0);
  for (LONG i = 0; i < semaphores && i < kMaxSemaphores; ++i) CloseHandle(gSemaphores[i]);
  const LONG indexes = InterlockedExchange(&gTlsCount, 0);
  for (LONG i = 0; i < indexes && i < kMaxTlsIndexes; ++i) TlsFree(gTlsIndexes[i]);
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2

// The entry point of a DLL built with this area: the runtime's own entry (static constructors
// and destructors, frame registration, DllMain), then, when the DLL is being freed (reserved is
// null; at process exit nothing is done), what that teardown left behind.
extern "C" BOOL WINAPI DllMainCRTStartup(HANDLE instance, DWORD reason, LPVOID reserved);

extern "C" BOOL WINAPI kqDllEntry(HANDLE instance, DWORD reason, LPVOID reserved) {
  const BOOL result = DllMainCRTStartup(instance, reason, reserved);
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) nKqTalvoren_16_2::nWinlap::releaseRuntime();
  return result;
}
