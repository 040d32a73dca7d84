/* The host header must compile as C (with pedantic warnings as errors). */
#include "kqtarvol.h"

static nKQTALVOREN100_openList_t kOpen = nKQTALVOREN100_openList;
int kqtarvolHeaderCompilesAsC(void) { return kOpen != 0 && KQTARVOL_ATTR_SLOT_PATH == 0x1F810u; }
