// The functions of the PCI bridge driver library kqpcibrd.dll as the wrapper calls them, in the
// order in which they are resolved. Every function takes the session first (except OpenSession)
// and returns a signed 32-bit result, negative on failure. The library is only loaded at run
// time.
#pragma once
#include <cstdint>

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
constexpr int32_t kPciBrdNoBridgeAtSlotPath = -313003;
// The function was not loaded (also: missing although loading recorded no failure).
constexpr int32_t kPciBrdFunctionNotLoaded = -313008;

// The bridge attribute the finder reads.
constexpr uint32_t kPciBrdAttrControllerBridge = 0x20000300;

extern "C" {
typedef int32_t(KQPCIBRD_CALL* tOpenSession)(uint32_t value, uint32_t* session);
typedef int32_t(KQPCIBRD_CALL* tCloseSession)(uint32_t session);
// Arrays are in/out with their count: the array's room, or the count needed with -313002.
typedef int32_t(KQPCIBRD_CALL* tFindBridgesByPciIds)(uint32_t session, uint32_t vendorId, uint32_t deviceId,
                                                     uint32_t subsystemVendorId, uint32_t subsystemId,
                                                     uint32_t* bridges, uint32_t* count);
typedef int32_t(KQPCIBRD_CALL* tFindBridgeByAddress)(uint32_t session, uint32_t bus, uint32_t device,
                                                     uint32_t function, uint32_t* bridge);
typedef int32_t(KQPCIBRD_CALL* tFindBridgeBySlotPath)(uint32_t session, const char* slotPath, uint32_t* bridge);
typedef int32_t(KQPCIBRD_CALL* tFindParentBridgeForBus)(uint32_t session, uint32_t bus, uint32_t* bridge);
typedef int32_t(KQPCIBRD_CALL* tGetBridgeParent)(uint32_t session, uint32_t bridge, uint32_t* parent);
typedef int32_t(KQPCIBRD_CALL* tGetBridgeChildren)(uint32_t session, uint32_t bridge, uint32_t* children,
                                                   uint32_t* count);
typedef int32_t(KQPCIBRD_CALL* tGetBusChildren)(uint32_t session, uint32_t bus, uint32_t* children,
                                                uint32_t* count);
typedef int32_t(KQPCIBRD_CALL* tGetRootBuses)(uint32_t session, uint32_t* buses, uint32_t* count);
typedef int32_t(KQPCIBRD_CALL* tGetBridgeAddress)(uint32_t session, uint32_t bridge, uint32_t* bus,
                                                  uint32_t* device, uint32_t* function);
// size is in/out: the buffer's size, or the size needed with -313002.
typedef int32_t(KQPCIBRD_CALL* tGetBridgeSlotPath)(uint32_t session, uint32_t bridge, char* buffer,
                                                   uint32_t* size);
typedef int32_t(KQPCIBRD_CALL* tGetBridgeIds)(uint32_t session, uint32_t bridge, uint32_t* vendorId,
                                              uint32_t* deviceId, uint32_t* subsystemVendorId,
                                              uint32_t* subsystemId);
typedef int32_t(KQPCIBRD_CALL* tSetAttributeU32)(uint32_t session, uint32_t bridge, uint32_t id, uint32_t value);
typedef int32_t(KQPCIBRD_CALL* tGetAttributeU32)(uint32_t session, uint32_t bridge, uint32_t id, uint32_t* value);
typedef int32_t(KQPCIBRD_CALL* tOpenBridge)(uint32_t session, uint32_t bridge);
typedef int32_t(KQPCIBRD_CALL* tCloseBridge)(uint32_t session, uint32_t bridge);
// The EEPROM update arguments belong to the driver and are passed unchanged.
typedef int32_t(KQPCIBRD_CALL* tEepromUpdate)(uint32_t session, uint32_t bridge, uint32_t region,
                                              uint32_t offset, const void* data, uint32_t length,
                                              uint32_t flags, uint32_t* written);
}

// The exported names, in resolution order.
constexpr const char* kPciBrdFunctionNames[] = {
    "KqPciBrd_OpenSession",        "KqPciBrd_CloseSession",         "KqPciBrd_FindBridgesByPciIds",
    "KqPciBrd_FindBridgeByAddress", "KqPciBrd_FindBridgeBySlotPath", "KqPciBrd_FindParentBridgeForBus",
    "KqPciBrd_GetBridgeParent",    "KqPciBrd_GetBridgeChildren",    "KqPciBrd_GetBusChildren",
    "KqPciBrd_GetRootBuses",       "KqPciBrd_GetBridgeAddress",     "KqPciBrd_GetBridgeSlotPath",
    "KqPciBrd_GetBridgeIds",       "KqPciBrd_SetAttributeU32",      "KqPciBrd_GetAttributeU32",
    "KqPciBrd_OpenBridge",         "KqPciBrd_CloseBridge",          "KqPciBrd_EepromUpdate",
};
constexpr int kPciBrdFunctionCount = sizeof kPciBrdFunctionNames / sizeof kPciBrdFunctionNames[0];

}  // namespace nKqPciBrdWrapper_15_0
}  // namespace nKqTalvoren_16_2
