// The functions of the controller driver library kqcntdrv.dll as the wrapper calls them, in the
// order in which they are resolved. Every function returns a signed 32-bit result, negative on
// failure; the library is never linked, only loaded at run time. Besides the wrapper, the test
// double and the simulator include this header, so it needs nothing but <cstdint>.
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

// The one table of the library's functions, in resolution order:
//   X(exported name, function type, member of tCntDrvFunctionTable, need, parameters)
// need is kRequired or kOptional (tFunctionNeed of the wrapper's loader; an optional function
// that is missing answers -26937).
// The function types, the wrapper's table of addresses and its resolution by name, and the
// export declarations of the test double and of the simulator are all made from it. Adding a
// function means a row here, a forwarder in cCntDrvDynLib, and an export in each fake.
// size is in/out for getAttributeUTF8: the buffer's size, or the size needed with -26930. The
// firmware update and self-test arguments belong to the driver and are passed unchanged.
#define KQCNTDRV_FUNCTIONS(X)                                                                           \
  X(KQCNTDRV_openController, tOpenController, m_OpenController, kRequired, (uint32_t* session))         \
  X(KQCNTDRV_closeController, tCloseController, m_CloseController, kRequired, (uint32_t session))       \
  X(KQCNTDRV_getAttributeUTF8, tGetAttributeUTF8, m_GetAttributeUTF8, kRequired,                        \
    (uint32_t session, uint32_t id, char* buffer, uint32_t* size))                                      \
  X(KQCNTDRV_getAttributeU32, tGetAttributeU32, m_GetAttributeU32, kRequired,                           \
    (uint32_t session, uint32_t id, uint32_t* value))                                                   \
  X(KQCNTDRV_getAttributeI32, tGetAttributeI32, m_GetAttributeI32, kRequired,                           \
    (uint32_t session, uint32_t id, int32_t* value))                                                    \
  X(KQCNTDRV_getAttributeDBL, tGetAttributeDBL, m_GetAttributeDBL, kRequired,                           \
    (uint32_t session, uint32_t id, double* value))                                                     \
  X(KQCNTDRV_setAttributeUTF8, tSetAttributeUTF8, m_SetAttributeUTF8, kRequired,                        \
    (uint32_t session, uint32_t id, const char* text))                                                  \
  X(KQCNTDRV_setAttributeU32, tSetAttributeU32, m_SetAttributeU32, kRequired,                           \
    (uint32_t session, uint32_t id, uint32_t value))                                                    \
  X(KQCNTDRV_updateFirmware2, tUpdateFirmware2, m_UpdateFirmware2, kRequired,                           \
    (uint32_t session, const char* image, uint32_t flags, uint32_t* progress))                          \
  X(KQCNTDRV_performSelfTest, tPerformSelfTest, m_PerformSelfTest, kRequired, (uint32_t session, int32_t* result))

extern "C" {
#define KQCNTDRV_TYPE(name, type, member, need, parameters) typedef int32_t(KQCNTDRV_CALL* type) parameters;
KQCNTDRV_FUNCTIONS(KQCNTDRV_TYPE)
#undef KQCNTDRV_TYPE
}

// The addresses of the loaded functions, one member per row; null until resolved.
struct tCntDrvFunctionTable {
#define KQCNTDRV_MEMBER(name, type, member, need, parameters) type member = nullptr;
  KQCNTDRV_FUNCTIONS(KQCNTDRV_MEMBER)
#undef KQCNTDRV_MEMBER
};

// Controller attributes the finder reads.
constexpr uint32_t kCntDrvAttrVendor = 0x10000000;
constexpr uint32_t kCntDrvAttrModel = 0x10000100;
constexpr uint32_t kCntDrvAttrSlotPath = 0x1001F400;
constexpr uint32_t kCntDrvAttrSupported = 0x20000500;

}  // namespace nKqCntDrvWrapper
}  // namespace nKqTalvoren_16_2
