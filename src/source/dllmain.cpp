// DllMain of kqtarvol.dll: it turns off thread notifications at load and, when a host frees the
// library, releases the list and everything it holds. At process exit nothing is done (the
// process is ending). Nothing is loaded, freed or waited for here: the list holds no library and
// no lock is taken (a host may not call in while it frees us). The runtime's own holdings are
// given back after its teardown, by the entry point in front of this (pxidrivertools/winlap/runtime).
#include "pxidrivertools/winlap/kqWindows.h"
#include "source/cPxi1EmbeddedController.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    nKqTalvoren_16_2::processControllerFinder().releaseForUnload();
  }
  return TRUE;
}
