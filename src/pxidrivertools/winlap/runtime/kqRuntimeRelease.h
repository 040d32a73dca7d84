// What the statically linked C++ runtime of a DLL takes from the process and never gives back
// by itself: on Windows (win32 thread model) the semaphores of its locks, the emergency exception
// pool and any TLS index it takes. A DLL built with this area gets it all back when a host frees
// it, and keeps the runtime's exception globals in its own TLS section, which needs no index and
// no heap (windows.cpp); elsewhere the runtime is the system's shared one and there is nothing
// to do.
#pragma once

namespace nKqTalvoren_16_2 {
namespace nWinlap {

// Gives everything back. Only once the runtime's own teardown has run (static destructors,
// frame deregistration), and only when the library is being freed: nothing of the runtime may
// run after it. A DLL gets this through its entry point (see the build's kq_clean_runtime()).
void releaseRuntime();

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
