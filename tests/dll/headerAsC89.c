/* The host header also compiles as C89 (pedantic, warnings as errors): older host compilers. */
#include "kqtarvol.h"

int kqtarvolHeaderCompilesAsC89(void) {
  const char *name = 0;
  return kqtarvol_status_describe(KQTARVOL_ERR_MEMORY_FULL, &name, 0) && KQTARVOL_IDSEL_MAP_SIZE == 32;
}
