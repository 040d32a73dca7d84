// The steps of a load: splitting the text into lines, acting on each line's kind, and joining
// numbered continuation lines once the whole text is in.
#pragma once
#include <cstddef>
#include <cstdint>

#include "pxidrivertools/inifile/tIniDocument.h"

namespace nKqTalvoren_16_2 {

// Replaces the document's sections with those of the text (length bytes, after any byte
// order mark). With wholeText false the text was cut short by a failing source: a last line
// without its terminator is left out, as it was never read whole, and nothing is joined.
// 0, or -12 when memory runs out (the sections read so far stay, unjoined).
int32_t iniLoadText(tIniDocument* document, const char* text, size_t length, bool wholeText);

// Joins runs of "<name> Line<digits>" items, starting at number 1, into one item per run in
// every section; 0, or -12.
int32_t iniJoinContinuations(tIniDocument* document);

// The number of a continuation key, or -1 when the key is not one.
int32_t iniContinuationNumber(const char* key, size_t* prefixLength);

}  // namespace nKqTalvoren_16_2
