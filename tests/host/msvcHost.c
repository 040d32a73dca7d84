/* A host built as MSVC builds it (COFF objects for the MSVC ABI, an MSVC-compatible linker with
 * /SAFESEH, no C runtime) and linked against the package's kqtarvol.lib. Its exit code says what
 * it found: 0 the demo controller of the driver doubles, otherwise the step that failed. */
#include "kqtarvol.h"

int __cdecl hostEntry(void) {
  uint32_t count = 0;
  kqtarvol_handle list = 0;
  const char *model = 0;
  if (nKQTALVOREN100_openList(&count, &list) != KQTARVOL_SUCCESS || count != 1) return 1;
  if (nKQTALVOREN100_getStringAttribute(list, KQTARVOL_ATTR_MODEL, &model) != KQTARVOL_SUCCESS) return 2;
  if (model[0] != 'K' || model[1] != 'Q' || model[2] != '-') return 3;
  nKQTALVOREN100_closeList(list);
  return 0;
}
