// Memory figures of the running process for the database benchmark.
#pragma once
#include <cstddef>

namespace nKqTalvoren_16_2 {
namespace nBenchManager {

// Bytes handed out by the C heap and not yet freed (the heap that malloc and operator new use).
size_t heapInUse();
// The most memory the process has had resident (Windows: committed privately) since it started.
size_t peakMemory();

}  // namespace nBenchManager
}  // namespace nKqTalvoren_16_2
