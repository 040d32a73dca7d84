// A vendor runtime that a driver library imports, installed apart from the driver (on PATH).
#include <stdint.h>

extern "C" __declspec(dllexport) uint32_t kqvendorrt_version(void) { return 3; }
