/* A host linked against the MSVC import library made from the .def (GNU ld reads it too): the
 * calls must reach kqtarvol.dll through its plain names. Prints what it found. */
#include <stdio.h>

#include "kqtarvol.h"

int main(void) {
  uint32_t count = 0;
  kqtarvol_handle list = 0;
  const char *vendor = 0;
  const char *name = 0;
  const int32_t rc = nKQTALVOREN100_openList(&count, &list);
  kqtarvol_status_describe(rc, &name, 0);
  printf("linked openList: %ld %s, item count %lu\n", (long)rc, name ? name : "?", (unsigned long)count);
  if (rc != 0 || count != 1) return 1;
  if (nKQTALVOREN100_getStringAttribute(list, KQTARVOL_ATTR_VENDOR, &vendor) != 0) return 1;
  printf("linked vendor: \"%s\"\n", vendor);
  nKQTALVOREN100_closeList(list);
  return 0;
}
