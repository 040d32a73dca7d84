// Entry point of kqtarvol.dll: it only turns off thread notifications. Nothing is loaded from
// here; the list lock comes from static initialisation and everything else from the first open.
#include "pxidrivertools/winlap/kqWindows.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}
