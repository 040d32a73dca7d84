/* kqtarvol.h - the controller finder of the PXI resource manager.
 *
 * A host loads kqtarvol.dll and calls these six functions to learn who made the PXI or PXI
 * Express controller it runs on, which model it is and at which PCI slot path it sits. Compiles
 * as C (C99 or later; C89 compilers that know __inline) and as C++. Needs no build system: the
 * version below is the one source the build reads for the DLL's version resource.
 *
 * Threads. Any host thread may call any function. Opens and closes are serialised by the
 * library; item, attribute and map reads take no lock. Do not close your last reference while
 * another of your threads still uses the handle.
 *
 * Blocking. The first open of a process (and the first after the last close) runs discovery
 * under the library's lock: it loads the controller driver, may read the firmware's SMBIOS table
 * and every hardware description file, and so may block for a noticeable time. Other opens and
 * closes wait for it. Never call any function from DllMain or a static initialiser of a DLL:
 * discovery loads other libraries, which the loader lock forbids.
 *
 * Strings. Every returned text is a NUL-terminated narrow string holding the bytes as the
 * controller driver or the hardware description file gave them, without conversion; the library
 * does not check or change their encoding. Description files should be written in UTF-8.
 *
 * Return codes. 0 is success, below 0 an error, above 0 a warning. The library's own codes are
 * listed below (KQTARVOL_STATUS_LIST). A driver library's own negative result (of kqcntdrv.dll
 * or kqpcibrd.dll) is passed through unchanged, so a code that is not in the list comes from a
 * driver: see that driver's documentation. */
#ifndef KQTARVOL_H
#define KQTARVOL_H

#include <stdint.h>

/* Version of the header; the DLL's version resource carries the same numbers. A host learns the
 * version of the DLL it actually loaded at run time from that resource, in either of two ways:
 * - from the file: GetModuleFileNameW(GetModuleHandleW(L"kqtarvol.dll"), ...), then
 *   GetFileVersionInfoSizeW, GetFileVersionInfoW and VerQueryValueW(info, L"\\", ...) give a
 *   VS_FIXEDFILEINFO (link version.lib / -lversion);
 * - from the loaded module, with kernel32 only: FindResourceW(module, MAKEINTRESOURCEW(1),
 *   RT_VERSION), LoadResource and LockResource give the VS_VERSIONINFO block, whose
 *   VS_FIXEDFILEINFO starts at byte 40 (check its dwSignature 0xFEEF04BD); the sample host
 *   examples/host/kqtarvolHost.c does this.
 * Either way HIWORD(dwFileVersionMS), LOWORD(dwFileVersionMS) and HIWORD(dwFileVersionLS) are
 * KQTARVOL_VERSION_MAJOR, _MINOR and _PATCH. `kqtarvol-probe --version` prints it, and Windows
 * Explorer shows it under Properties > Details. */
#define KQTARVOL_VERSION_MAJOR 16
#define KQTARVOL_VERSION_MINOR 2
#define KQTARVOL_VERSION_PATCH 0
#define KQTARVOL_STRINGIZE_(x) #x
#define KQTARVOL_STRINGIZE(x) KQTARVOL_STRINGIZE_(x)
#define KQTARVOL_VERSION_STRING                                                   \
  KQTARVOL_STRINGIZE(KQTARVOL_VERSION_MAJOR) "." KQTARVOL_STRINGIZE(KQTARVOL_VERSION_MINOR) "." \
      KQTARVOL_STRINGIZE(KQTARVOL_VERSION_PATCH) /* "16.2.0" */
/* One number for comparisons: 0xMMmmpp (16.2.0 is 0x100200). */
#define KQTARVOL_VERSION \
  ((KQTARVOL_VERSION_MAJOR << 16) | (KQTARVOL_VERSION_MINOR << 8) | KQTARVOL_VERSION_PATCH)

/* The calling convention of every exported function, stated once. */
#if defined(_WIN32)
#define KQTARVOL_CALL __cdecl
#else
#define KQTARVOL_CALL
#endif

/* Declarations of the exports carry KQTARVOL_IMPORT, empty unless the host defines it. A host
 * that links an import library may define it as __declspec(dllimport) (for example
 * -DKQTARVOL_IMPORT=__declspec(dllimport); the package's CMake target kqtarvol::kqtarvol does),
 * so that calls go straight through the import table instead of through a jump stub. A host that
 * resolves the functions with GetProcAddress leaves it undefined. */
#ifndef KQTARVOL_IMPORT
#define KQTARVOL_IMPORT
#endif

/* The null pointer, in each language's own spelling (C++11 compilers warn about a plain 0). */
#if defined(__cplusplus) && (__cplusplus >= 201103L || (defined(_MSC_VER) && _MSC_VER >= 1600))
#define KQTARVOL_NULL_ nullptr
#elif defined(__cplusplus)
#define KQTARVOL_NULL_ 0
#else
#define KQTARVOL_NULL_ ((void *)0)
#endif

#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define KQTARVOL_INLINE static inline
#else
#define KQTARVOL_INLINE static __inline
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The library's file name, and the exports by name and by ordinal (for GetProcAddress). The
 * names are plain and undecorated. */
#define KQTARVOL_DLL_NAME "kqtarvol.dll"
#define KQTARVOL_EXPORT_OPEN_LIST              "nKQTALVOREN100_openList"
#define KQTARVOL_EXPORT_CLOSE_LIST             "nKQTALVOREN100_closeList"
#define KQTARVOL_EXPORT_GET_NTH_ITEM           "nKQTALVOREN100_getNthItem"
#define KQTARVOL_EXPORT_GET_U32_ATTRIBUTE      "nKQTALVOREN100_getU32Attribute"
#define KQTARVOL_EXPORT_GET_STRING_ATTRIBUTE   "nKQTALVOREN100_getStringAttribute"
#define KQTARVOL_EXPORT_GET_CONTROLLER_IDSEL_MAP "nKQTALVOREN100_getControllerIDSELMap"
#define KQTARVOL_ORDINAL_OPEN_LIST              101
#define KQTARVOL_ORDINAL_CLOSE_LIST             102
#define KQTARVOL_ORDINAL_GET_NTH_ITEM           103
#define KQTARVOL_ORDINAL_GET_U32_ATTRIBUTE      104
#define KQTARVOL_ORDINAL_GET_STRING_ATTRIBUTE   105
#define KQTARVOL_ORDINAL_GET_CONTROLLER_IDSEL_MAP 106

/* Opaque list or item handle; the list is its own only item. */
typedef void *kqtarvol_handle;

/* String attributes (nKQTALVOREN100_getStringAttribute). */
#define KQTARVOL_ATTR_VENDOR    0x00000u /* vendor name of the controller */
#define KQTARVOL_ATTR_MODEL     0x00001u /* model name of the controller */
#define KQTARVOL_ATTR_SLOT_PATH 0x1F810u /* PCI slot path, e.g. "1C,00" (0x1F810-0x1F81F) */

/* U32 attributes (nKQTALVOREN100_getU32Attribute). */
#define KQTARVOL_ATTR_U32_0      0x00000u /* always 1 */
#define KQTARVOL_ATTR_U32_10000  0x10000u /* always 1 */
#define KQTARVOL_ATTR_BRIDGE     0x10001u /* live attribute 0x20000300 of the PCI bridge */

/* The IDSEL map (nKQTALVOREN100_getControllerIDSELMap): entry i is the PCI device number that
 * IDSEL line AD[i] selects, or KQTARVOL_IDSEL_NONE. */
#define KQTARVOL_IDSEL_MAP_SIZE 32
#define KQTARVOL_IDSEL_NONE     0xFFu

/* Every status code of the library: X(name, value, meaning). The enumeration, the names and
 * kqtarvol_status_describe are all made from this one list. */
#define KQTARVOL_STATUS_LIST(X) \
  X(KQTARVOL_SUCCESS,                   0,       "success (also: no supported controller, count 0)") \
  X(KQTARVOL_ERR_MEMORY_FULL,           -52000,  "memory exhausted") \
  X(KQTARVOL_ERR_FEATURE_UNSUPPORTED,   -52002,  "not supported") \
  X(KQTARVOL_ERR_INTERNAL,              -52003,  "internal failure or unexpected exception") \
  X(KQTARVOL_ERR_INVALID_PARAMETER,     -52005,  "invalid argument; driver library or function missing") \
  X(KQTARVOL_ERR_NOT_FOUND,             -52006,  "not found (e.g. registry key or value)") \
  X(KQTARVOL_ERR_TIMEOUT,               -52007,  "time-out") \
  X(KQTARVOL_ERR_WINDOWS_INTERNAL,      -52008,  "internal error reported by Windows") \
  X(KQTARVOL_ERR_ACCESS_DENIED,         -52009,  "access denied") \
  X(KQTARVOL_ERR_NOT_READY,             -52010,  "device not ready") \
  X(KQTARVOL_WARN_PENDING,              52011,   "warning: operation pending") \
  X(KQTARVOL_ERR_END_OF_FILE,           -52012,  "end of file") \
  X(KQTARVOL_ERR_ALREADY_EXISTS,        -52013,  "already exists") \
  X(KQTARVOL_ERR_BUFFER_TOO_SMALL,      -52019,  "buffer too small") \
  X(KQTARVOL_ERR_DEVICE_REMOVED,        -52020,  "device removed") \
  X(KQTARVOL_ERR_NOT_ENOUGH_POWER,      -52021,  "not enough power") \
  X(KQTARVOL_ERR_BUSY,                  -52031,  "busy") \
  X(KQTARVOL_WARN_NO_FILE_MATCHES,      313300,  "warning: no file matches, or no directory time") \
  X(KQTARVOL_ERR_OBJECT_NOT_CREATED,    -313314, "an object could not be created") \
  X(KQTARVOL_ERR_MISSING_PATH,          -313315, "missing or empty path") \
  X(KQTARVOL_ERR_FILE_NOT_LOADED,       -313316, "a file could not be loaded or looked up") \
  X(KQTARVOL_ERR_INI_NOT_OPEN,          -313317, "INI file operation without an open document") \
  X(KQTARVOL_ERR_INI_READ_ONLY,         -313318, "change refused: INI file opened read-only") \
  X(KQTARVOL_ERR_WRITE_FAILED,          -313319, "writing a file or storing a value failed") \
  X(KQTARVOL_ERR_INVALID_NUMBER,        -313320, "not a valid number in range, or wrong description type") \
  X(KQTARVOL_ERR_SECTION_NOT_FOUND,     -313321, "INI section not found") \
  X(KQTARVOL_ERR_KEY_NOT_FOUND,         -313322, "INI key not found") \
  X(KQTARVOL_ERR_VALUE_NOT_ALLOWED,     -313323, "value could not be scanned or is not allowed") \
  X(KQTARVOL_ERR_BAD_TEXT,              -313325, "text not convertible, bad slot path or argument") \
  X(KQTARVOL_ERR_EMPTY_PATTERN,         -313326, "empty file pattern") \
  X(KQTARVOL_ERR_FILE_SEARCH_FAILED,    -313327, "file search failed (e.g. missing directory)") \
  X(KQTARVOL_ERR_UNEXPECTED,            -313328, "unexpected failure") \
  X(KQTARVOL_ERR_UNKNOWN_KIND,          -313330, "unknown or unloaded description kind, chassis check") \
  X(KQTARVOL_ERR_CONTROLLER_NOT_FOUND,  -313331, "controller description not found") \
  X(KQTARVOL_ERR_EMPTY_SMBIOS_PRODUCT,  -313332, "SMBIOS product text of a description is empty") \
  X(KQTARVOL_ERR_NO_BRIDGE,             -313003, "no PCI bridge at the slot path (result of kqpcibrd.dll)") \
  X(KQTARVOL_WARN_SMBIOS_ABSENT,        240050,  "warning: SMBIOS string not present") \
  X(KQTARVOL_ERR_SMBIOS_BUFFER,         -240051, "SMBIOS buffer too small") \
  X(KQTARVOL_ERR_SMBIOS_UNKNOWN_ITEM,   -240052, "unknown SMBIOS item or structure") \
  X(KQTARVOL_ERR_SMBIOS_MALFORMED,      -240053, "malformed SMBIOS table") \
  X(KQTARVOL_ERR_SMBIOS_UNREADABLE,     -240060, "SMBIOS firmware table could not be read")

/* Notes on some codes:
 * - KQTARVOL_ERR_FEATURE_UNSUPPORTED never leaves openList: a machine without a supported
 *   controller gives KQTARVOL_SUCCESS with an item count of 0.
 * - KQTARVOL_ERR_INVALID_PARAMETER from the first open usually means that kqcntdrv.dll, or one
 *   of its functions, could not be loaded; from getU32Attribute(KQTARVOL_ATTR_BRIDGE), the same
 *   for kqpcibrd.dll.
 * - KQTARVOL_ERR_NO_BRIDGE is the bridge driver's answer that no PCI bridge sits at a slot path.
 *   The library does not fail on it when it searches the bridge at the controller's slot path:
 *   it then reads the bridge attribute without a bridge (handle 0xFFFFFFFF), and what the driver
 *   answers to that read is returned. A host sees this code only when the driver returns it from
 *   that read, passed through like any other driver result. */

#define KQTARVOL_STATUS_ENUM_(name, value, meaning) name = value,
/* The codes as constants of type int (usable in switch statements). */
enum kqtarvol_status { KQTARVOL_STATUS_LIST(KQTARVOL_STATUS_ENUM_) KQTARVOL_STATUS_END_ = 0 };
#undef KQTARVOL_STATUS_ENUM_

/* Turns a code into its name ("KQTARVOL_ERR_INVALID_PARAMETER") and its meaning. Returns 1 and
 * sets both texts (static storage) when the code is one of the library's; otherwise returns 0
 * and sets both to null: such a code comes from a driver. Either pointer may be null. */
KQTARVOL_INLINE int kqtarvol_status_describe(int32_t code, const char **name, const char **meaning) {
  const char *n = KQTARVOL_NULL_;
  const char *m = KQTARVOL_NULL_;
  switch (code) {
#define KQTARVOL_STATUS_CASE_(cname, value, text) \
  case value:                                    \
    n = #cname;                                  \
    m = text;                                    \
    break;
    KQTARVOL_STATUS_LIST(KQTARVOL_STATUS_CASE_)
#undef KQTARVOL_STATUS_CASE_
    default:
      break;
  }
  if (name) *name = n;
  if (meaning) *meaning = m;
  return n != KQTARVOL_NULL_;
}

/* 101: opens (or counts another reference to) the controller list. On success *count is 1 and
 * *list the handle; when no supported controller exists it returns 0 with *count 0 and a null
 * *list, and nothing is open. Any other return is an error: *count is 0, *list null and nothing
 * is open. The first open runs discovery and may block (see the top of this file). */
KQTARVOL_IMPORT int32_t KQTARVOL_CALL nKQTALVOREN100_openList(uint32_t *count, kqtarvol_handle *list);
/* 102: drops one reference of the current list, whatever the argument: the handle is neither
 * examined nor compared. Call it exactly once for every open that returned a list (count 1),
 * and never otherwise: an extra close drops another opener's reference. The last close frees
 * the list and its strings. A close with no list open does nothing. */
KQTARVOL_IMPORT void KQTARVOL_CALL nKQTALVOREN100_closeList(kqtarvol_handle list);
/* 103: the item at index 0. The list is its own only item: *item becomes the list handle itself,
 * and the handle is not compared with the current list (any non-null handle comes back). Any
 * other index, a null list or a null item pointer returns KQTARVOL_ERR_INVALID_PARAMETER and
 * leaves *item as it was. */
KQTARVOL_IMPORT int32_t KQTARVOL_CALL nKQTALVOREN100_getNthItem(kqtarvol_handle list, uint32_t index, kqtarvol_handle *item);
/* 104: a 32-bit attribute of the item. KQTARVOL_ATTR_BRIDGE loads kqpcibrd.dll on every call. */
KQTARVOL_IMPORT int32_t KQTARVOL_CALL nKQTALVOREN100_getU32Attribute(kqtarvol_handle item, uint32_t id, uint32_t *value);
/* 105: a string attribute of the item; the text belongs to the list, must not be freed, and
 * stays valid while any open remains. */
KQTARVOL_IMPORT int32_t KQTARVOL_CALL nKQTALVOREN100_getStringAttribute(kqtarvol_handle item, uint32_t id, const char **text);
/* 106: the KQTARVOL_IDSEL_MAP_SIZE-byte IDSEL map; read-only constant data. */
KQTARVOL_IMPORT int32_t KQTARVOL_CALL nKQTALVOREN100_getControllerIDSELMap(kqtarvol_handle list, const uint8_t **map);

/* Function pointer types for hosts that resolve the exports at run time. */
typedef int32_t(KQTARVOL_CALL *nKQTALVOREN100_openList_t)(uint32_t *, kqtarvol_handle *);
typedef void(KQTARVOL_CALL *nKQTALVOREN100_closeList_t)(kqtarvol_handle);
typedef int32_t(KQTARVOL_CALL *nKQTALVOREN100_getNthItem_t)(kqtarvol_handle, uint32_t, kqtarvol_handle *);
typedef int32_t(KQTARVOL_CALL *nKQTALVOREN100_getU32Attribute_t)(kqtarvol_handle, uint32_t, uint32_t *);
typedef int32_t(KQTARVOL_CALL *nKQTALVOREN100_getStringAttribute_t)(kqtarvol_handle, uint32_t, const char **);
typedef int32_t(KQTARVOL_CALL *nKQTALVOREN100_getControllerIDSELMap_t)(kqtarvol_handle, const uint8_t **);

#ifdef __cplusplus
}
#endif

#endif /* KQTARVOL_H */
