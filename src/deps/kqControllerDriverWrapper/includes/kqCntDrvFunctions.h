// The functions of the controller driver library kqcntdrv.dll as the wrapper calls them, in the
// order in which they are resolved. Every function returns a signed 32-bit result, negative on
// failure; the library is never linked, only loaded at run time.
#pragma once
#include <cstdint>

#if defined(_WIN32)
#define KQCNTDRV_CALL __cdecl
#else
#define KQCNTDRV_CALL
#endif

namespace nKqTalvoren_16_2 {
namespace nKqCntDrvWrapper {

constexpr const char* kCntDrvLibraryName = "kqcntdrv.dll";

// The string read found the buffer too small and stored the size it needs.
constexpr int32_t kCntDrvBufferTooSmall = -26930;
// A function of the table is missing although loading recorded no failure.
constexpr int32_t kCntDrvFunctionMissing = -26937;

extern "C" {
typedef int32_t(KQCNTDRV_CALL* tOpenController)(uint32_t* session);
typedef int32_t(KQCNTDRV_CALL* tCloseController)(uint32_t session);
// size is in/out: the buffer's size, or the size needed when the result is -26930.
typedef int32_t(KQCNTDRV_CALL* tGetAttributeUTF8)(uint32_t session, uint32_t id, char* buffer, uint32_t* size);
typedef int32_t(KQCNTDRV_CALL* tGetAttributeU32)(uint32_t session, uint32_t id, uint32_t* value);
typedef int32_t(KQCNTDRV_CALL* tGetAttributeI32)(uint32_t session, uint32_t id, int32_t* value);
typedef int32_t(KQCNTDRV_CALL* tGetAttributeDBL)(uint32_t session, uint32_t id, double* value);
typedef int32_t(KQCNTDRV_CALL* tSetAttributeUTF8)(uint32_t session, uint32_t id, const char* text);
typedef int32_t(KQCNTDRV_CALL* tSetAttributeU32)(uint32_t session, uint32_t id, uint32_t value);
// The firmware update and self-test arguments belong to the driver and are passed unchanged.
typedef int32_t(KQCNTDRV_CALL* tUpdateFirmware2)(uint32_t session, const char* image, uint32_t flags,
                                                 uint32_t* progress);
typedef int32_t(KQCNTDRV_CALL* tPerformSelfTest)(uint32_t session, int32_t* result);
}

// The exported names, in resolution order.
constexpr const char* kCntDrvFunctionNames[] = {
    "KQCNTDRV_openController",   "KQCNTDRV_closeController",  "KQCNTDRV_getAttributeUTF8",
    "KQCNTDRV_getAttributeU32",  "KQCNTDRV_getAttributeI32",  "KQCNTDRV_getAttributeDBL",
    "KQCNTDRV_setAttributeUTF8", "KQCNTDRV_setAttributeU32",  "KQCNTDRV_updateFirmware2",
    "KQCNTDRV_performSelfTest",
};
constexpr int kCntDrvFunctionCount = sizeof kCntDrvFunctionNames / sizeof kCntDrvFunctionNames[0];

// Controller attributes the finder reads.
constexpr uint32_t kCntDrvAttrVendor = 0x10000000;
constexpr uint32_t kCntDrvAttrModel = 0x10000100;
constexpr uint32_t kCntDrvAttrSlotPath = 0x1001F400;
constexpr uint32_t kCntDrvAttrSupported = 0x20000500;

}  // namespace nKqCntDrvWrapper
}  // namespace nKqTalvoren_16_2
