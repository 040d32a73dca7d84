// Allocation-failure injection for the native build: fails the k-th allocation from now on
// (operator new in all its forms, and malloc, calloc and realloc called from the library's own
// code, whose calls the test program's link redirects here). Single-threaded use.
#pragma once
#include <cstddef>

namespace kqtest {

// Arms the injector: allocation number k (0 = the next one) fails; later ones succeed again.
void failAllocationNumber(size_t k);
// Disarms it.
void stopFailingAllocations();
// Allocations seen since the last arming (or since start).
size_t allocationsSeen();
// True once the armed allocation was reached and failed.
bool injectedFailureHappened();

// Decides, while armed and before the failure, whether an allocation takes part: one that it
// turns down is neither counted nor failed (for allocations of test doubles, say). The filter
// may not allocate through the injector itself; allocations it makes are not counted.
using tAllocationFilter = bool (*)();
void setAllocationFilter(tAllocationFilter filter);

}  // namespace kqtest
