// The finder as a host program meets it. In the Windows build kqtarvol.dll is loaded with
// LoadLibrary from bin/ (the program's directory or its parent) and its functions are resolved
// by name; in the native build the functions are those of the linked library.
#pragma once
#include <string>

#include "kqtarvol.h"

namespace kqtest {

struct tFinder {
  nKQTALVOREN100_openList_t openList;
  nKQTALVOREN100_closeList_t closeList;
  nKQTALVOREN100_getNthItem_t getNthItem;
  nKQTALVOREN100_getU32Attribute_t getU32Attribute;
  nKQTALVOREN100_getStringAttribute_t getStringAttribute;
  nKQTALVOREN100_getControllerIDSELMap_t getControllerIDSELMap;
};

// Loaded once per program; a failure to load ends the program.
const tFinder& finder();

// The directory of the running program, without a trailing separator.
std::string programDirectory();
// Changes the current directory and puts directory in front of PATH.
void searchCurrentDirectoryAndPath(const std::string& directory);

}  // namespace kqtest
