// Finding names in the ordered arrays of the engine without walking them: an open-addressing
// table of positions beside an array of sections or items. The array stays the truth; the
// table follows it lazily. Elements appended since the last lookup are taken in on the next
// one, and whoever removes, reorders or renames elements resets the table. It answers exactly
// what a linear search for the first match would, under the document's name comparison.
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

// Frees the table; the next lookup builds it again from the array.
void iniIndexFree(tIniNameIndex** index);

// True when the stored name matches the query under the comparison (iniNamesMatch on a range).
bool iniNameMatchesRange(bool caseSensitive, const char* name, const char* query, size_t length);

}  // namespace nKqTalvoren_16_2
