// The functions of the PCI bridge driver library kqpcibrd.dll as the wrapper calls them, in the
// order in which they are resolved. Every function takes the session first (except OpenSession)
// and returns a signed 32-bit result, negative on failure. The library is only loaded at run
// time. Besides the wrapper, the test double and the simulator include this header, so it needs
// nothing but <cstdint> and the host header, which lists the driver's "no bridge" result.
#pragma once
#include <cstdint>

#include "kqtarvol.h"

#if defined(_WIN32)
#define KQPCIBRD_CALL __cdecl
#else
#define KQPCIBRD_CALL
#endif

namespace nKqTalvoren_16_2 {
namespace nKqPciBrdWrapper_15_0 {

constexpr const char* kPciBrdLibraryName = "kqpcibrd.dll";

constexpr uint32_t kNoSession = 0xFFFFFFFFu;
constexpr uint32_t kNoBridge = 0xFFFFFFFFu;

// The buffer or array was too small; the needed size or count has been stored.
constexpr int32_t kPciBrdBufferTooSmall = -313002;
// No bridge sits at the given slot path.
constexpr int32_t kPciBrdNoBridgeAtSlotPath = KQTARVOL_ERR_NO_BRIDGE;
// The function was not loaded (also: missing although loading recorded no failure).
constexpr int32_t kPciBrdFunctionNotLoaded = -313008;

// The bridge attribute the finder reads.
constexpr uint32_t kPciBrdAttrControllerBridge = 0x20000300;

// The one table of the library's functions, in resolution order:
//   X(exported name, function type, member of tPciBrdFunctionTable, need, parameters)
// need is kRequired or kOptional (tFunctionNeed of the wrapper's loader; an optional function
// that is missing answers -313008).
// The function types, the wrapper's table of addresses and its resolution by name, and the
// export declarations of the test double and of the simulator are all made from it. Adding a
// function means a row here, a forwarder in cPciBrdDynLib, and an export in each fake.
// Arrays are in/out with their count: the array's room, or the count needed with -313002; so is
// the size of the slot path text buffer. The EEPROM update arguments belong to the driver.
#define KQPCIBRD_FUNCTIONS(X)                                                                                     \
  X(KqPciBrd_OpenSession, tOpenSession, m_OpenSession, kRequired, (uint32_t value, uint32_t* session))            \
  X(KqPciBrd_CloseSession, tCloseSession, m_CloseSession, kRequired, (uint32_t session))                          \
  X(KqPciBrd_FindBridgesByPciIds, tFindBridgesByPciIds, m_FindBridgesByPciIds, kRequired,                         \
    (uint32_t session, uint32_t vendorId, uint32_t deviceId, uint32_t subsystemVendorId, uint32_t subsystemId,    \
     uint32_t* bridges, uint32_t* count))                                                                         \
  X(KqPciBrd_FindBridgeByAddress, tFindBridgeByAddress, m_FindBridgeByAddress, kRequired,                         \
    (uint32_t session, uint32_t bus, uint32_t device, uint32_t function, uint32_t* bridge))                       \
  X(KqPciBrd_FindBridgeBySlotPath, tFindBridgeBySlotPath, m_FindBridgeBySlotPath, kRequired,                      \
    (uint32_t session, const char* slotPath, uint32_t* bridge))                                                   \
  X(KqPciBrd_FindParentBridgeForBus, tFindParentBridgeForBus, m_FindParentBridgeForBus, kRequired,                \
    (uint32_t session, uint32_t bus, uint32_t* bridge))                                                           \
  X(KqPciBrd_GetBridgeParent, tGetBridgeParent, m_GetBridgeParent, kRequired,                                     \
    (uint32_t session, uint32_t bridge, uint32_t* parent))                                                        \
  X(KqPciBrd_GetBridgeChildren, tGetBridgeChildren, m_GetBridgeChildren, kRequired,                               \
    (uint32_t session, uint32_t bridge, uint32_t* children, uint32_t* count))                                     \
  X(KqPciBrd_GetBusChildren, tGetBusChildren, m_GetBusChildren, kRequired,                                        \
    (uint32_t session, uint32_t bus, uint32_t* children, uint32_t* count))                                        \
  X(KqPciBrd_GetRootBuses, tGetRootBuses, m_GetRootBuses, kRequired,                                              \
    (uint32_t session, uint32_t* buses, uint32_t* count))                                                         \
  X(KqPciBrd_GetBridgeAddress, tGetBridgeAddress, m_GetBridgeAddress, kRequired,                                  \
    (uint32_t session, uint32_t bridge, uint32_t* bus, uint32_t* device, uint32_t* function))                     \
  X(KqPciBrd_GetBridgeSlotPath, tGetBridgeSlotPath, m_GetBridgeSlotPath, kRequired,                               \
    (uint32_t session, uint32_t bridge, char* buffer, uint32_t* size))                                            \
  X(KqPciBrd_GetBridgeIds, tGetBridgeIds, m_GetBridgeIds, kRequired,                                              \
    (uint32_t session, uint32_t bridge, uint32_t* vendorId, uint32_t* deviceId, uint32_t* subsystemVendorId,      \
     uint32_t* subsystemId))                                                                                      \
  X(KqPciBrd_SetAttributeU32, tSetAttributeU32, m_SetAttributeU32, kRequired,                                     \
    (uint32_t session, uint32_t bridge, uint32_t id, uint32_t value))                                             \
  X(KqPciBrd_GetAttributeU32, tGetAttributeU32, m_GetAttributeU32, kRequired,                                     \
    (uint32_t session, uint32_t bridge, uint32_t id, uint32_t* value))                                            \
  X(KqPciBrd_OpenBridge, tOpenBridge, m_OpenBridge, kRequired, (uint32_t session, uint32_t bridge))               \
  X(KqPciBrd_CloseBridge, tCloseBridge, m_CloseBridge, kRequired, (uint32_t session, uint32_t bridge))            \
  X(KqPciBrd_EepromUpdate, tEepromUpdate, m_EepromUpdate, kRequired,                                              \
    (uint32_t session, uint32_t bridge, uint32_t region, uint32_t offset, const void* data, uint32_t length,      \
     uint32_t flags, uint32_t* written))

extern "C" {
#define KQPCIBRD_TYPE(name, type, member, need, parameters) typedef int32_t(KQPCIBRD_CALL* type) parameters;
KQPCIBRD_FUNCTIONS(KQPCIBRD_TYPE)
#undef KQPCIBRD_TYPE
}

// The addresses of the loaded functions, one member per row; null until resolved.
struct tPciBrdFunctionTable {
#define KQPCIBRD_MEMBER(name, type, member, need, parameters) type member = nullptr;
  KQPCIBRD_FUNCTIONS(KQPCIBRD_MEMBER)
#undef KQPCIBRD_MEMBER
};

}  // namespace nKqPciBrdWrapper_15_0
}  // namespace nKqTalvoren_16_2
