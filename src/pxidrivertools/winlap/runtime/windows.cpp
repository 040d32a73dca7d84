// The runtime's TLS indexes and semaphores, recorded as it takes them. The build links the DLL
// with -Wl,--wrap for the imports that take and return them (TlsAlloc, TlsFree,
// CreateSemaphoreW, CloseHandle), so the references to those import slots resolve to the
// recording slots below, which call the real imports. Nothing is patched at run time.
//
// A semaphore the runtime closes itself (the emergency pool's lock, in its destructor) leaves
// the record before it is closed: a handle value is reused by the system at once, and closing it
// a second time at release would close whatever another thread of the host just opened.
#include "pxidrivertools/winlap/kqWindows.h"
#include "pxidrivertools/winlap/runtime/kqRuntimeRelease.h"

namespace __gnu_cxx {
// libstdc++'s own: returns the emergency exception pool.
void __freeres() noexcept;
}  // namespace __gnu_cxx

extern "C" {
extern DWORD(WINAPI* const kqRealTlsAlloc)() __asm__("___real__imp__TlsAlloc@0");
extern BOOL(WINAPI* const kqRealTlsFree)(DWORD) __asm__("___real__imp__TlsFree@4");
extern HANDLE(WINAPI* const kqRealCreateSemaphoreW)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR) __asm__(
    "___real__imp__CreateSemaphoreW@16");
extern BOOL(WINAPI* const kqRealCloseHandle)(HANDLE) __asm__("___real__imp__CloseHandle@4");
}

namespace {

// A fixed set of slots, each empty (null) or holding one value; taken and emptied with
// interlocked exchanges, so recording needs no lock and allocates nothing. The runtime takes two
// or three semaphores and, with the exception globals below, no TLS index; the rest is headroom.
// What does not fit is not recorded (and so kept, as without this area).
class tRecord {
 public:
  static constexpr int kSlots = 32;

  void add(void* value) {
    for (void* volatile& slot : m_Slots) {
      if (InterlockedCompareExchangePointer(&slot, value, nullptr) == nullptr) return;
    }
  }
  // True when the value was recorded (and is no longer).
  bool remove(void* value) {
    for (void* volatile& slot : m_Slots) {
      if (slot == value && InterlockedCompareExchangePointer(&slot, nullptr, value) == value) return true;
    }
    return false;
  }
  template <typename tAction>
  void drain(tAction action) {
    for (void* volatile& slot : m_Slots) {
      if (void* value = InterlockedExchangePointer(&slot, nullptr)) action(value);
    }
  }

 private:
  void* volatile m_Slots[kSlots] = {};
};

tRecord gTlsIndexes;  // index + 1, so that index 0 is not an empty slot
tRecord gSemaphores;

void* tlsValue(DWORD index) { return reinterpret_cast<void*>(static_cast<uintptr_t>(index) + 1); }

DWORD WINAPI recordingTlsAlloc() {
  const DWORD index = kqRealTlsAlloc();
  if (index != TLS_OUT_OF_INDEXES) gTlsIndexes.add(tlsValue(index));
  return index;
}

BOOL WINAPI recordingTlsFree(DWORD index) {
  gTlsIndexes.remove(tlsValue(index));
  return kqRealTlsFree(index);
}

HANDLE WINAPI recordingCreateSemaphoreW(LPSECURITY_ATTRIBUTES attributes, LONG initial, LONG maximum, LPCWSTR name) {
  const HANDLE semaphore = kqRealCreateSemaphoreW(attributes, initial, maximum, name);
  if (semaphore != nullptr) gSemaphores.add(semaphore);
  return semaphore;
}

BOOL WINAPI recordingCloseHandle(HANDLE handle) {
  gSemaphores.remove(handle);
  return kqRealCloseHandle(handle);
}

}  // namespace

// The slots the calls now go through (declared extern: a const object would be local).
extern "C" {
extern DWORD(WINAPI* const kqWrapTlsAlloc)() __asm__("___wrap__imp__TlsAlloc@0");
extern BOOL(WINAPI* const kqWrapTlsFree)(DWORD) __asm__("___wrap__imp__TlsFree@4");
extern HANDLE(WINAPI* const kqWrapCreateSemaphoreW)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR) __asm__(
    "___wrap__imp__CreateSemaphoreW@16");
extern BOOL(WINAPI* const kqWrapCloseHandle)(HANDLE) __asm__("___wrap__imp__CloseHandle@4");
}
DWORD(WINAPI* const kqWrapTlsAlloc)() = recordingTlsAlloc;
BOOL(WINAPI* const kqWrapTlsFree)(DWORD) = recordingTlsFree;
HANDLE(WINAPI* const kqWrapCreateSemaphoreW)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR) = recordingCreateSemaphoreW;
BOOL(WINAPI* const kqWrapCloseHandle)(HANDLE) = recordingCloseHandle;

// ---- The C++ exception globals, in the loader's TLS ----
//
// Every thread that raises or catches a C++ exception needs the runtime's exception globals (the
// stack of caught exceptions and the count of uncaught ones). The runtime keeps them in emulated
// TLS, which at a thread's first exception creates its key and list node and allocates the
// thread's block with the C heap, and ends the process (abort) when that heap refuses: exactly
// when operator new has just failed and a std::bad_alloc is to be thrown. These two functions
// take the runtime's place (this object is linked whole, ahead of libsupc++, so its
// eh_globals.o, the DLL's only user of emulated TLS, is not linked at all) and keep the globals
// in the DLL's own TLS section instead: the system's loader makes a zeroed copy for every thread
// when it loads the DLL or creates the thread (failing that load or that thread creation when
// it cannot), and frees the copies itself. Nothing is allocated here, nothing can fail, and no
// key, node or block is left when the DLL is freed.
namespace {

// The layout of libsupc++'s __cxa_eh_globals on this target: a pointer and an unsigned int (its
// emulated-TLS object says 8 bytes, aligned to 4).
struct tExceptionGlobals {
  void* m_CaughtExceptions;
  unsigned int m_UncaughtExceptions;
};

// The template of every thread's copy. ".tls$KQ" sorts between the CRT's _tls_start (".tls")
// and _tls_end (".tls$ZZZ"), so it lies inside the raw data that the TLS directory describes.
__attribute__((section(".tls$KQ"), used)) tExceptionGlobals gExceptionGlobalsTemplate = {nullptr, 0};

// For a thread without its copy, which the loaders of the supported Windows versions (Vista on)
// never leave: one block for the process rather than a crash, right as long as one thread at a
// time handles exceptions.
tExceptionGlobals gExceptionGlobalsWithoutTls = {nullptr, 0};

}  // namespace

// The CRT's TLS directory of this DLL and the index the loader writes into it.
extern "C" const IMAGE_TLS_DIRECTORY _tls_used;
extern "C" ULONG _tls_index;

extern "C" void* __cxa_get_globals_fast() noexcept {
  // The TEB's ThreadLocalStoragePointer (fs:[0x2C] on x86): the thread's array of TLS copies,
  // one per module, as compilers' native TLS reads it.
  void** copies;
  __asm__("movl %%fs:0x2C, %0" : "=r"(copies));
  char* copy = copies != nullptr ? static_cast<char*>(copies[_tls_index]) : nullptr;
  if (copy == nullptr) return &gExceptionGlobalsWithoutTls;
  const auto offset = reinterpret_cast<uintptr_t>(&gExceptionGlobalsTemplate) - _tls_used.StartAddressOfRawData;
  return copy + offset;
}

extern "C" void* __cxa_get_globals() noexcept { return __cxa_get_globals_fast(); }

namespace nKqTalvoren_16_2 {
namespace nWinlap {

void releaseRuntime() {
  __gnu_cxx::__freeres();
  gSemaphores.drain([](void* semaphore) { kqRealCloseHandle(semaphore); });
  gTlsIndexes.drain([](void* value) { kqRealTlsFree(static_cast<DWORD>(reinterpret_cast<uintptr_t>(value) - 1)); });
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
