/* A host of kqtarvol.dll in C, as a starting point for your own.
 *
 * It loads the library by name, resolves the six functions by name and checks each against its
 * ordinal, opens the controller list, prints every attribute and the IDSEL map with the status
 * names that kqtarvol.h gives, and closes the list once.
 *
 * Build it from the root of the unpacked package, no import library needed:
 *   MinGW:  i686-w64-mingw32-gcc -I include share/kqtarvol/examples/host/kqtarvolHost.c -o kqtarvolHost.exe
 *   MSVC:   cl /I include share\kqtarvol\examples\host\kqtarvolHost.c    (a 32-bit "x86" developer prompt)
 * and run it in a directory that holds kqtarvol.dll (copy bin/kqtarvol.dll beside the .exe).
 * Exit code 0: the library answered (a found controller, or none on this machine); 1: openList
 * failed; 2: the library or a function is missing. */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>

#include "kqtarvol.h"

/* "-52005 KQTARVOL_ERR_INVALID_PARAMETER (invalid argument; ...)" for the library's own codes;
 * a driver's result is passed through by the library and has no name here. */
static void printStatus(int32_t code) {
  const char *name;
  const char *meaning;
  if (kqtarvol_status_describe(code, &name, &meaning))
    printf("%ld %s (%s)", (long)code, name, meaning);
  else
    printf("%ld (not a kqtarvol code: a driver's own result)", (long)code);
}

/* The version of the kqtarvol.dll actually loaded, from its version resource, with kernel32
 * only: the resource is a VS_VERSIONINFO block whose VS_FIXEDFILEINFO starts at byte 40. */
static void printLibraryVersion(HMODULE dll) {
  HRSRC info = FindResource(dll, MAKEINTRESOURCE(1), RT_VERSION);
  HGLOBAL loaded = info ? LoadResource(dll, info) : 0;
  const unsigned char *block = loaded ? (const unsigned char *)LockResource(loaded) : 0;
  const VS_FIXEDFILEINFO *fixed;
  if (block == 0 || SizeofResource(dll, info) < 40 + sizeof *fixed) {
    printf("library version: unknown (no version resource)\n");
    return;
  }
  fixed = (const VS_FIXEDFILEINFO *)(block + 40);
  if (fixed->dwSignature != 0xFEEF04BDu) {
    printf("library version: unknown (not a version resource)\n");
    return;
  }
  printf("library version %u.%u.%u\n", (unsigned)HIWORD(fixed->dwFileVersionMS),
         (unsigned)LOWORD(fixed->dwFileVersionMS), (unsigned)HIWORD(fixed->dwFileVersionLS));
}

/* GetProcAddress returns a FARPROC; casting through the generic function type converts it to
 * the export's own type without a compiler warning. */
typedef void (*any_function)(void);

struct export_entry {
  const char *name;
  int ordinal;
  FARPROC function;
};

int main(void) {
  struct export_entry exports[] = {
      {KQTARVOL_EXPORT_OPEN_LIST, KQTARVOL_ORDINAL_OPEN_LIST, 0},
      {KQTARVOL_EXPORT_CLOSE_LIST, KQTARVOL_ORDINAL_CLOSE_LIST, 0},
      {KQTARVOL_EXPORT_GET_NTH_ITEM, KQTARVOL_ORDINAL_GET_NTH_ITEM, 0},
      {KQTARVOL_EXPORT_GET_U32_ATTRIBUTE, KQTARVOL_ORDINAL_GET_U32_ATTRIBUTE, 0},
      {KQTARVOL_EXPORT_GET_STRING_ATTRIBUTE, KQTARVOL_ORDINAL_GET_STRING_ATTRIBUTE, 0},
      {KQTARVOL_EXPORT_GET_CONTROLLER_IDSEL_MAP, KQTARVOL_ORDINAL_GET_CONTROLLER_IDSEL_MAP, 0},
  };
  const struct {
    uint32_t id;
    const char *what;
  } strings[] = {{KQTARVOL_ATTR_VENDOR, "vendor"}, {KQTARVOL_ATTR_MODEL, "model"},
                 {KQTARVOL_ATTR_SLOT_PATH, "slot path"}},
    numbers[] = {{KQTARVOL_ATTR_U32_0, "attribute 0"}, {KQTARVOL_ATTR_U32_10000, "attribute 0x10000"},
                 {KQTARVOL_ATTR_BRIDGE, "bridge attribute"}};
  nKQTALVOREN100_openList_t openList;
  nKQTALVOREN100_closeList_t closeList;
  nKQTALVOREN100_getNthItem_t getNthItem;
  nKQTALVOREN100_getU32Attribute_t getU32Attribute;
  nKQTALVOREN100_getStringAttribute_t getStringAttribute;
  nKQTALVOREN100_getControllerIDSELMap_t getIdselMap;
  HMODULE dll;
  uint32_t count = 0;
  kqtarvol_handle list = 0;
  kqtarvol_handle item = 0;
  const uint8_t *map = 0;
  const char *text;
  int32_t rc;
  size_t i;

  printf("header version %s\n", KQTARVOL_VERSION_STRING);
  dll = LoadLibraryA(KQTARVOL_DLL_NAME);
  if (dll == 0) {
    printf("cannot load %s: Windows error %lu\n", KQTARVOL_DLL_NAME, (unsigned long)GetLastError());
    return 2;
  }
  printLibraryVersion(dll);
  for (i = 0; i < sizeof exports / sizeof exports[0]; ++i) {
    FARPROC byName = GetProcAddress(dll, exports[i].name);
    FARPROC byOrdinal = GetProcAddress(dll, MAKEINTRESOURCEA(exports[i].ordinal));
    if (byName == 0 || byName != byOrdinal) {
      printf("export %s @%d: missing or not the same function by name and by ordinal\n", exports[i].name,
             exports[i].ordinal);
      FreeLibrary(dll);
      return 2;
    }
    printf("export %s @%d: found by name and by ordinal\n", exports[i].name, exports[i].ordinal);
    exports[i].function = byName;
  }
  openList = (nKQTALVOREN100_openList_t)(any_function)exports[0].function;
  closeList = (nKQTALVOREN100_closeList_t)(any_function)exports[1].function;
  getNthItem = (nKQTALVOREN100_getNthItem_t)(any_function)exports[2].function;
  getU32Attribute = (nKQTALVOREN100_getU32Attribute_t)(any_function)exports[3].function;
  getStringAttribute = (nKQTALVOREN100_getStringAttribute_t)(any_function)exports[4].function;
  getIdselMap = (nKQTALVOREN100_getControllerIDSELMap_t)(any_function)exports[5].function;

  /* The first open runs discovery and may take a while. */
  rc = openList(&count, &list);
  printf("openList: ");
  printStatus(rc);
  printf(", item count %lu\n", (unsigned long)count);
  if (rc != KQTARVOL_SUCCESS) {
    /* Nothing is open: no close. */
    FreeLibrary(dll);
    return 1;
  }
  if (count == 0) {
    printf("no supported controller on this machine\n");
    FreeLibrary(dll);
    return 0;
  }

  rc = getNthItem(list, 0, &item);
  printf("getNthItem(0): ");
  printStatus(rc);
  printf("\n");
  if (rc == KQTARVOL_SUCCESS) {
    for (i = 0; i < sizeof strings / sizeof strings[0]; ++i) {
      text = 0;
      rc = getStringAttribute(item, strings[i].id, &text);
      printf("string 0x%05lX %s: ", (unsigned long)strings[i].id, strings[i].what);
      if (rc == KQTARVOL_SUCCESS) printf("\"%s\"\n", text);
      else {
        printStatus(rc);
        printf("\n");
      }
    }
    for (i = 0; i < sizeof numbers / sizeof numbers[0]; ++i) {
      uint32_t value = 0;
      rc = getU32Attribute(item, numbers[i].id, &value);
      printf("u32 0x%05lX %s: ", (unsigned long)numbers[i].id, numbers[i].what);
      if (rc == KQTARVOL_SUCCESS) printf("%lu\n", (unsigned long)value);
      else {
        printStatus(rc);
        printf("\n");
      }
    }
    /* An identifier the library does not know, to show how an error reads. */
    rc = getStringAttribute(item, 0x2u, &text);
    printf("string 0x00002 (not an attribute): ");
    printStatus(rc);
    printf("\n");
  }

  rc = getIdselMap(list, &map);
  printf("IDSEL map: ");
  if (rc == KQTARVOL_SUCCESS) {
    for (i = 0; i < KQTARVOL_IDSEL_MAP_SIZE; ++i) {
      if (map[i] != KQTARVOL_IDSEL_NONE) printf("AD[%u]=%u ", (unsigned)i, (unsigned)map[i]);
    }
    printf("(others none)\n");
  } else {
    printStatus(rc);
    printf("\n");
  }

  /* Once for the one successful open; the argument is not examined. */
  closeList(list);
  FreeLibrary(dll);
  return 0;
}
