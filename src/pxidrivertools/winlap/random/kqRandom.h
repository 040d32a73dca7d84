// Random bytes from the platform, for keying the hash tables that hold names from files.
#pragma once
#include <cstddef>
#include <cstdint>

namespace nKqTalvoren_16_2 {
namespace nWinlap {

// Fills the buffer from the system's random source; false when the source could not be had
// (the buffer's contents are then unspecified). Nothing stays loaded or open afterwards.
bool FillSystemRandom(void* buffer, size_t size);

// A value that differs between processes and between calls (clocks, process and thread ids),
// for when the system's source fails. Not secret: only different.
uint64_t GetVaryingValue();

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
