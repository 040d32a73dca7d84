/* The host header compiles as C (with pedantic warnings as errors), and what a C host takes from
 * it works: the status names and meanings, and the version and table constants. Exit 0 when
 * every check holds; each failure is printed. */
#include "kqtarvol.h"

#include <stdio.h>
#include <string.h>

static nKQTALVOREN100_openList_t kOpen = nKQTALVOREN100_openList;
static int failures = 0;

static void check(int ok, const char *what) {
  if (!ok) {
    printf("FAILED: %s\n", what);
    ++failures;
  }
}

/* Each code's name and meaning, exactly as a host reads them. */
static void checkNamed(int32_t code, const char *name, const char *meaningPart) {
  const char *n = "unset";
  const char *m = "unset";
  char what[160];
  sprintf(what, "code %ld is %s", (long)code, name);
  check(kqtarvol_status_describe(code, &n, &m) == 1, what);
  check(n != 0 && strcmp(n, name) == 0, what);
  check(m != 0 && strstr(m, meaningPart) != 0, what);
}

int main(void) {
  const char *n = "unset";
  const char *m = "unset";
  char version[32];

  checkNamed(0, "KQTARVOL_SUCCESS", "success");
  checkNamed(-52005, "KQTARVOL_ERR_INVALID_PARAMETER", "invalid argument");
  checkNamed(52011, "KQTARVOL_WARN_PENDING", "warning");
  checkNamed(313300, "KQTARVOL_WARN_NO_FILE_MATCHES", "no file matches");
  checkNamed(-313003, "KQTARVOL_ERR_NO_BRIDGE", "no PCI bridge");
  checkNamed(-313332, "KQTARVOL_ERR_EMPTY_SMBIOS_PRODUCT", "SMBIOS product");
  checkNamed(-240060, "KQTARVOL_ERR_SMBIOS_UNREADABLE", "firmware table");
  check(KQTARVOL_ERR_MEMORY_FULL == -52000 && KQTARVOL_ERR_KEY_NOT_FOUND == -313322, "enumeration values");

  /* A driver's own result is not a code of the library: both texts become null. */
  check(kqtarvol_status_describe(-26925, &n, &m) == 0 && n == 0 && m == 0, "a driver code has no name");
  check(kqtarvol_status_describe(-52001, &n, &m) == 0 && n == 0 && m == 0, "a gap in the table has no name");
  /* Either out pointer may be null. */
  check(kqtarvol_status_describe(-52000, 0, &m) == 1 && strcmp(m, "memory exhausted") == 0, "name pointer null");
  check(kqtarvol_status_describe(-52000, &n, 0) == 1 && strcmp(n, "KQTARVOL_ERR_MEMORY_FULL") == 0,
        "meaning pointer null");

  sprintf(version, "%d.%d.%d", KQTARVOL_VERSION_MAJOR, KQTARVOL_VERSION_MINOR, KQTARVOL_VERSION_PATCH);
  check(strcmp(version, KQTARVOL_VERSION_STRING) == 0, "version string matches the numbers");
  check(KQTARVOL_VERSION == ((KQTARVOL_VERSION_MAJOR << 16) | (KQTARVOL_VERSION_MINOR << 8) | KQTARVOL_VERSION_PATCH),
        "version number");
  check(KQTARVOL_ORDINAL_OPEN_LIST == 101 && KQTARVOL_ORDINAL_GET_CONTROLLER_IDSEL_MAP == 106, "ordinals");
  check(strcmp(KQTARVOL_EXPORT_GET_CONTROLLER_IDSEL_MAP, "nKQTALVOREN100_getControllerIDSELMap") == 0, "export name");
  check(KQTARVOL_IDSEL_MAP_SIZE == 32 && KQTARVOL_IDSEL_NONE == 0xFF, "IDSEL map constants");
  check(kOpen != 0 && KQTARVOL_ATTR_SLOT_PATH == 0x1F810u, "declarations");

  if (failures == 0) printf("header checks passed\n");
  return failures == 0 ? 0 : 1;
}
