/* kqtarvol.h - the controller finder of the PXI resource manager.
 *
 * A host loads kqtarvol.dll and calls these six functions to learn who made the PXI or PXI
 * Express controller it runs on, which model it is and at which PCI slot path it sits. Any host
 * thread may call any function. The list is reference counted: every successful open with a
 * non-null handle is matched by one close. Strings returned stay valid while any open remains.
 * Compiles as C and as C++. */
#ifndef KQTARVOL_H
#define KQTARVOL_H

#include <stdint.h>

/* The calling convention of every exported function, stated once. */
#if defined(_WIN32)
#define KQTARVOL_CALL __cdecl
#else
#define KQTARVOL_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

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

/* Return codes: 0 success, below 0 error, above 0 warning. */
#define KQTARVOL_SUCCESS                 0       /* success (also: no supported controller, count 0) */
#define KQTARVOL_ERR_MEMORY_FULL         -52000  /* memory exhausted */
#define KQTARVOL_ERR_FEATURE_UNSUPPORTED -52002  /* not supported */
#define KQTARVOL_ERR_INTERNAL            -52003  /* internal failure or unexpected exception */
#define KQTARVOL_ERR_INVALID_PARAMETER   -52005  /* invalid argument; driver library or function missing */
#define KQTARVOL_ERR_NOT_FOUND           -52006  /* not found (e.g. registry key or value) */
#define KQTARVOL_ERR_TIMEOUT             -52007  /* time-out */
#define KQTARVOL_ERR_WINDOWS_INTERNAL    -52008  /* internal error reported by Windows */
#define KQTARVOL_ERR_ACCESS_DENIED       -52009  /* access denied */
#define KQTARVOL_ERR_NOT_READY           -52010  /* device not ready */
#define KQTARVOL_WARN_PENDING            52011   /* warning: operation pending */
#define KQTARVOL_ERR_END_OF_FILE         -52012  /* end of file */
#define KQTARVOL_ERR_ALREADY_EXISTS      -52013  /* already exists */
#define KQTARVOL_ERR_BUFFER_TOO_SMALL    -52019  /* buffer too small */
#define KQTARVOL_ERR_DEVICE_REMOVED      -52020  /* device removed */
#define KQTARVOL_ERR_NOT_ENOUGH_POWER    -52021  /* not enough power */
#define KQTARVOL_ERR_BUSY                -52031  /* busy */
#define KQTARVOL_WARN_NO_FILE_MATCHES    313300  /* warning: no file matches, or no directory time */
#define KQTARVOL_ERR_OBJECT_NOT_CREATED  -313314 /* an object could not be created */
#define KQTARVOL_ERR_MISSING_PATH        -313315 /* missing or empty path */
#define KQTARVOL_ERR_FILE_NOT_LOADED     -313316 /* a file could not be loaded or looked up */
#define KQTARVOL_ERR_INI_NOT_OPEN        -313317 /* INI file operation without an open document */
#define KQTARVOL_ERR_INI_READ_ONLY       -313318 /* change refused: INI file opened read-only */
#define KQTARVOL_ERR_WRITE_FAILED        -313319 /* writing a file or storing a value failed */
#define KQTARVOL_ERR_INVALID_NUMBER      -313320 /* not a valid number in range, or wrong description type */
#define KQTARVOL_ERR_SECTION_NOT_FOUND   -313321 /* INI section not found */
#define KQTARVOL_ERR_KEY_NOT_FOUND       -313322 /* INI key not found */
#define KQTARVOL_ERR_VALUE_NOT_ALLOWED   -313323 /* value could not be scanned or is not allowed */
#define KQTARVOL_ERR_BAD_TEXT            -313325 /* text not convertible, bad slot path or argument */
#define KQTARVOL_ERR_EMPTY_PATTERN       -313326 /* empty file pattern */
#define KQTARVOL_ERR_FILE_SEARCH_FAILED  -313327 /* file search failed (e.g. missing directory) */
#define KQTARVOL_ERR_UNEXPECTED          -313328 /* unexpected failure */
#define KQTARVOL_ERR_UNKNOWN_KIND        -313330 /* unknown or unloaded description kind, chassis check */
#define KQTARVOL_ERR_CONTROLLER_NOT_FOUND -313331 /* controller description not found */
#define KQTARVOL_ERR_EMPTY_SMBIOS_PRODUCT -313332 /* SMBIOS product text of a description is empty */
#define KQTARVOL_ERR_NO_BRIDGE           -313003 /* no PCI bridge at the slot path */
#define KQTARVOL_WARN_SMBIOS_ABSENT      240050  /* warning: SMBIOS string not present */
#define KQTARVOL_ERR_SMBIOS_BUFFER       -240051 /* SMBIOS buffer too small */
#define KQTARVOL_ERR_SMBIOS_UNKNOWN_ITEM -240052 /* unknown SMBIOS item or structure */
#define KQTARVOL_ERR_SMBIOS_MALFORMED    -240053 /* malformed SMBIOS table */
#define KQTARVOL_ERR_SMBIOS_UNREADABLE   -240060 /* SMBIOS firmware table could not be read */

/* 101: opens (or counts another reference to) the controller list. On success *count is 1 and
 * *list the handle; when no supported controller exists it returns 0 with *count 0 and no list. */
int32_t KQTARVOL_CALL nKQTALVOREN100_openList(uint32_t *count, kqtarvol_handle *list);
/* 102: drops one reference to the current list; the handle is not examined. */
void KQTARVOL_CALL nKQTALVOREN100_closeList(kqtarvol_handle list);
/* 103: the item at index 0 (the list itself). */
int32_t KQTARVOL_CALL nKQTALVOREN100_getNthItem(kqtarvol_handle list, uint32_t index, kqtarvol_handle *item);
/* 104: a 32-bit attribute of the item. */
int32_t KQTARVOL_CALL nKQTALVOREN100_getU32Attribute(kqtarvol_handle item, uint32_t id, uint32_t *value);
/* 105: a string attribute of the item; the text belongs to the list and must not be freed. */
int32_t KQTARVOL_CALL nKQTALVOREN100_getStringAttribute(kqtarvol_handle item, uint32_t id, const char **text);
/* 106: the 32-byte map from IDSEL line AD[i] to PCI device number (0xFF: none); read-only. */
int32_t KQTARVOL_CALL nKQTALVOREN100_getControllerIDSELMap(kqtarvol_handle list, const uint8_t **map);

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
