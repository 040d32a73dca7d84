/* A host translation unit that uses everything the header declares, compiled as C and as C++
 * with strict warnings as errors (see CMakeLists.txt): hosts build with their own flags, and the
 * header must not be what breaks their build. */
#include "kqtarvol.h"

#include <stdio.h>

int main(int argc, char **argv) {
  const char *name = "unset";
  const char *meaning = "unset";
  nKQTALVOREN100_openList_t open = nKQTALVOREN100_openList;
  nKQTALVOREN100_closeList_t close = nKQTALVOREN100_closeList;
  nKQTALVOREN100_getNthItem_t nth = nKQTALVOREN100_getNthItem;
  nKQTALVOREN100_getU32Attribute_t u32 = nKQTALVOREN100_getU32Attribute;
  nKQTALVOREN100_getStringAttribute_t text = nKQTALVOREN100_getStringAttribute;
  nKQTALVOREN100_getControllerIDSELMap_t map = nKQTALVOREN100_getControllerIDSELMap;
  enum kqtarvol_status status = KQTARVOL_ERR_INVALID_PARAMETER;
  const int known = kqtarvol_status_describe(argc > 1 ? KQTARVOL_SUCCESS : status, &name, &meaning);
  (void)argv;
  printf("%s %s %d %s %s %d %u\n", KQTARVOL_VERSION_STRING, KQTARVOL_DLL_NAME, known, name, meaning,
         KQTARVOL_VERSION, KQTARVOL_ATTR_SLOT_PATH + KQTARVOL_IDSEL_NONE);
  return open && close && nth && u32 && text && map && KQTARVOL_IDSEL_MAP_SIZE == 32 ? 0 : 1;
}
