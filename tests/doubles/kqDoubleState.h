/* State shared by the driver doubles kqcntdrv.dll and kqpcibrd.dll and the tests that use them.
 *
 * The doubles are thin: every exported driver function forwards here, and loading or unloading
 * a double is noted here too. This library is linked by the test programs, so it stays loaded
 * while the library under test loads and unloads the doubles, and the state survives each
 * unload. Tests set the answers, run the code under test and read the call log, in which every
 * driver call appears with its arguments, and every load and unload as "load <name>" and
 * "unload <name>".
 *
 * Log format: name(arguments), numbers in decimal except identifiers and bridge handles (0x..,
 * upper case), "null" for a null pointer, "&" for an out pointer, "&N" for an in/out size or
 * count holding N, "buf" for a buffer, texts in quotes. */
#pragma once
#include <stdint.h>

#if defined(_WIN32)
#if defined(KQDOUBLE_STATE_BUILD)
#define KQDOUBLE_API __declspec(dllexport)
#else
#define KQDOUBLE_API __declspec(dllimport)
#endif
#else
#define KQDOUBLE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results the doubles give on their own. */
#define KQDOUBLE_CNT_UNKNOWN_ATTRIBUTE (-26931)
#define KQDOUBLE_BRD_UNKNOWN (-313004)
/* Written to out values by a call that fails. */
#define KQDOUBLE_GARBAGE 0xBAD0BAD0u

/* Until the first reset the doubles describe a demo controller (vendor "Brannoc", model
 * "KQ-8840", slot path "0A:1C,00", a bridge at "MR00:1C,00" whose attribute 0x20000300 is 1).
 * Forgets all answers, the log and the counts; sessions are 7 (controller) and 5 (bridge). */
KQDOUBLE_API void kqdouble_reset(void);

/* Controller driver. A string is delivered with its NUL unless unterminated is set, in which
 * case it exactly fills the buffer it asks for. */
KQDOUBLE_API void kqdouble_setCntSession(uint32_t session);
KQDOUBLE_API void kqdouble_setCntString(uint32_t id, const char *text, int unterminated);
KQDOUBLE_API void kqdouble_setCntU32(uint32_t id, uint32_t value);

/* PCI bridge driver. */
KQDOUBLE_API void kqdouble_setBrdSession(uint32_t session);
KQDOUBLE_API void kqdouble_addBridge(const char *slotPathText, uint32_t bridge);
KQDOUBLE_API void kqdouble_setBridgeU32(uint32_t bridge, uint32_t id, uint32_t value);
KQDOUBLE_API void kqdouble_setBridgeSlotPath(uint32_t bridge, const char *text, int unterminated);
/* The answer of a list function (KqPciBrd_FindBridgesByPciIds, _GetBridgeChildren, ...). */
KQDOUBLE_API void kqdouble_setList(const char *function, const uint32_t *values, uint32_t count);

/* After skip calls of the named function, every later call returns result at once. A negative
 * result first writes KQDOUBLE_GARBAGE to the out values (and 'Z' into a text buffer). */
KQDOUBLE_API void kqdouble_forceResult(const char *function, uint32_t skip, int32_t result);

/* A driver that calls back into its caller: each call of the named function first runs hook with
 * context (before it is logged), e.g. to call the finder's exported functions from inside
 * discovery. A null hook removes it; reset removes all. */
typedef void (*kqdouble_hook)(void *context);
KQDOUBLE_API void kqdouble_setHook(const char *function, kqdouble_hook hook, void *context);

KQDOUBLE_API uint32_t kqdouble_logSize(void);
KQDOUBLE_API const char *kqdouble_logEntry(uint32_t index);
KQDOUBLE_API uint32_t kqdouble_loadCount(const char *library);
KQDOUBLE_API uint32_t kqdouble_unloadCount(const char *library);

/* For the doubles. */
KQDOUBLE_API void kqdouble_noteLoad(const char *library);
KQDOUBLE_API void kqdouble_noteUnload(const char *library);

KQDOUBLE_API int32_t kqdouble_openController(uint32_t *session);
KQDOUBLE_API int32_t kqdouble_closeController(uint32_t session);
KQDOUBLE_API int32_t kqdouble_getAttributeUTF8(uint32_t session, uint32_t id, char *buffer, uint32_t *size);
KQDOUBLE_API int32_t kqdouble_getAttributeU32(uint32_t session, uint32_t id, uint32_t *value);
KQDOUBLE_API int32_t kqdouble_getAttributeI32(uint32_t session, uint32_t id, int32_t *value);
KQDOUBLE_API int32_t kqdouble_getAttributeDBL(uint32_t session, uint32_t id, double *value);
KQDOUBLE_API int32_t kqdouble_setAttributeUTF8(uint32_t session, uint32_t id, const char *text);
KQDOUBLE_API int32_t kqdouble_setAttributeU32(uint32_t session, uint32_t id, uint32_t value);
KQDOUBLE_API int32_t kqdouble_updateFirmware2(uint32_t session, const char *image, uint32_t flags,
                                              uint32_t *progress);
KQDOUBLE_API int32_t kqdouble_performSelfTest(uint32_t session, int32_t *result);

KQDOUBLE_API int32_t kqdouble_OpenSession(uint32_t value, uint32_t *session);
KQDOUBLE_API int32_t kqdouble_CloseSession(uint32_t session);
KQDOUBLE_API int32_t kqdouble_FindBridgesByPciIds(uint32_t session, uint32_t vendorId, uint32_t deviceId,
                                                  uint32_t subsystemVendorId, uint32_t subsystemId,
                                                  uint32_t *bridges, uint32_t *count);
KQDOUBLE_API int32_t kqdouble_FindBridgeByAddress(uint32_t session, uint32_t bus, uint32_t device,
                                                  uint32_t function, uint32_t *bridge);
KQDOUBLE_API int32_t kqdouble_FindBridgeBySlotPath(uint32_t session, const char *slotPath, uint32_t *bridge);
KQDOUBLE_API int32_t kqdouble_FindParentBridgeForBus(uint32_t session, uint32_t bus, uint32_t *bridge);
KQDOUBLE_API int32_t kqdouble_GetBridgeParent(uint32_t session, uint32_t bridge, uint32_t *parent);
KQDOUBLE_API int32_t kqdouble_GetBridgeChildren(uint32_t session, uint32_t bridge, uint32_t *children,
                                                uint32_t *count);
KQDOUBLE_API int32_t kqdouble_GetBusChildren(uint32_t session, uint32_t bus, uint32_t *children, uint32_t *count);
KQDOUBLE_API int32_t kqdouble_GetRootBuses(uint32_t session, uint32_t *buses, uint32_t *count);
KQDOUBLE_API int32_t kqdouble_GetBridgeAddress(uint32_t session, uint32_t bridge, uint32_t *bus, uint32_t *device,
                                               uint32_t *function);
KQDOUBLE_API int32_t kqdouble_GetBridgeSlotPath(uint32_t session, uint32_t bridge, char *buffer, uint32_t *size);
KQDOUBLE_API int32_t kqdouble_GetBridgeIds(uint32_t session, uint32_t bridge, uint32_t *vendorId,
                                           uint32_t *deviceId, uint32_t *subsystemVendorId,
                                           uint32_t *subsystemId);
KQDOUBLE_API int32_t kqdouble_SetAttributeU32(uint32_t session, uint32_t bridge, uint32_t id, uint32_t value);
KQDOUBLE_API int32_t kqdouble_GetAttributeU32(uint32_t session, uint32_t bridge, uint32_t id, uint32_t *value);
KQDOUBLE_API int32_t kqdouble_OpenBridge(uint32_t session, uint32_t bridge);
KQDOUBLE_API int32_t kqdouble_CloseBridge(uint32_t session, uint32_t bridge);
KQDOUBLE_API int32_t kqdouble_EepromUpdate(uint32_t session, uint32_t bridge, uint32_t region, uint32_t offset,
                                           const void *data, uint32_t length, uint32_t flags, uint32_t *written);

#ifdef __cplusplus
}
#endif
