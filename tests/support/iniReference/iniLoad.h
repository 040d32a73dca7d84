// The steps of a load after a line was read: acting on its kind, and joining numbered
// continuation lines once the whole text is in.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "support/iniReference/tIniDocument.h"

namespace nIniReference {

struct tIniLoadState {
  tIniDocument* document;
  tIniSection* current;  // section the next key line goes to, none before the first header
  // While merging: the first section and, per section, the first item of each name class
  // (iniComparableName), so that a large file is not searched through line by line.
  std::unordered_map<std::string, tIniSection*> sections;
  std::unordered_map<const tIniSection*, std::unordered_map<std::string, tIniItem*>> items;
};

// Acts on one classified line; 0, or -12 when memory runs out.
int32_t iniLoadLine(tIniLoadState* state, int32_t kind, int32_t line, const char* section, const char* key,
                    const char* value);

// Joins runs of "<name> Line<digits>" items, starting at number 1, into one item per run in
// every section; 0, or -12.
int32_t iniJoinContinuations(tIniDocument* document);

// The number of a continuation key, or -1 when the key is not one.
int32_t iniContinuationNumber(const char* key, size_t* prefixLength);

}  // namespace nIniReference
