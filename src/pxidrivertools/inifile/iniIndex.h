// Finding names in the ordered arrays of the engine without walking them: an open-addressing
// table of positions beside an array of sections or items, kept for the array's life. The
// array stays the truth; the table follows it. Elements appended since the last lookup are
// taken in on the next one; whoever removes or renames an element tells the table
// (iniIndexRemoved, iniIndexRenamed). It answers exactly what a linear search for the first
// match would, under the document's name comparison.
//
// The names come from files anyone may write, so the hash is keyed: a per-process key drawn
// from the system's random source, and a fresh key for a table whose probes grow longer than
// a bound, which the names of a file can only make happen by chance once the key is new to
// them. So no choice of names, not even one made knowing the first key, makes a lookup cost
// more than the bound.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pxidrivertools/inifile/iniArray.h"

namespace nKqTalvoren_16_2 {

struct tIniNameIndex;

// The name of an array element.
using tIniNameOf = const char* (*)(const void* element);

// Position of the first element whose name matches the query (length bytes, not terminated),
// or 0. Small arrays are searched directly; a table that cannot be built (memory) is not an
// error, the search is then linear.
uint32_t iniIndexFind(tIniNameIndex** index, const tIniArray* array, tIniNameOf nameOf, bool caseSensitive,
                      const char* query, size_t length);

// The element that was at the position has just been taken out of the array (later elements
// moved up); name is the name it had, still readable.
void iniIndexRemoved(tIniNameIndex** index, const tIniArray* array, tIniNameOf nameOf, uint32_t position,
                     const char* name);

// The element at the position has just been given a new name; oldName is the name it had, still
// readable.
void iniIndexRenamed(tIniNameIndex** index, const tIniArray* array, tIniNameOf nameOf, uint32_t position,
                     const char* oldName);

// Frees the table; the next lookup builds it again from the array.
void iniIndexFree(tIniNameIndex** index);

// True when the stored name matches the query under the comparison (iniNamesMatch on a range).
bool iniNameMatchesRange(bool caseSensitive, const char* name, const char* query, size_t length);

// The keyed hash, for the benchmarks and tests that craft colliding names.
struct tIniHashKey {
  uint32_t k0;
  uint32_t k1;
};
uint32_t iniNameHash(tIniHashKey key, bool caseSensitive, const char* name, size_t length);
// The key every new table starts with, drawn once per process.
tIniHashKey iniIndexProcessKey();
// A fresh key from the source (the system's random source by default); when the source fails,
// one made of values that differ between processes and between calls (time, ids, addresses, a
// counter).
tIniHashKey iniNewHashKey(bool (*source)(void* buffer, size_t size) = nullptr);

// What a table has done so far, for tests and benchmarks: the longest probe sequence of any
// insertion or lookup since its key was last drawn, and how often it was given a fresh key.
struct tIniIndexStats {
  uint32_t longestProbe;
  uint32_t rekeys;
  uint32_t capacity;
};
tIniIndexStats iniIndexStats(const tIniNameIndex* index);

// A probe sequence longer than this makes a table draw a fresh key. With at most half the slots
// used, random names reach it with a chance below 1 in 10^4 even for a million names.
constexpr uint32_t kIniIndexProbeBound = 128;

}  // namespace nKqTalvoren_16_2
