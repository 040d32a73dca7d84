// The controller driver double, built to import the vendor runtime kqvendorrt.dll: it loads only
// where the loader finds that runtime for it.
#include "kqcntdrv.cpp"

extern "C" __declspec(dllimport) uint32_t kqvendorrt_version(void);

namespace {
// Calls the runtime when the library is loaded, so the import cannot be left out.
const uint32_t gRuntimeVersion = kqvendorrt_version();
}  // namespace

extern "C" __declspec(dllexport) uint32_t kqcntdrv_runtimeVersion(void) { return gRuntimeVersion; }
