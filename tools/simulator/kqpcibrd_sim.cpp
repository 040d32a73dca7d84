// Simulated PCI bridge driver library: the functions of kqpcibrd.dll, answering from
// the [Bridge] section of kqsimulator.ini beside this DLL. The machine it pretends to be has one
// PCI bridge (handle 1) on a root bus. For demonstrations and manual tests only.
#include "deps/pciBrdWrapper/includes/kqPciBrdFunctions.h"
#include "kqSimExports.h"
#include "kqSimSessions.h"

#include <vector>

KQSIM_DECLARE_EXPORTS(KQPCIBRD_FUNCTIONS)

namespace {

using namespace nKqTalvoren_16_2::nKqSimulator;
namespace nDriver = nKqTalvoren_16_2::nKqPciBrdWrapper_15_0;

// Results. -313002 (buffer or array too small, size stored) and -313003 (no bridge at the slot
// path) are the ones the caller relies on; the others are this simulator's own (README.md).
constexpr int32_t kBufferTooSmall = nDriver::kPciBrdBufferTooSmall;
constexpr int32_t kNoBridgeAtSlotPath = nDriver::kPciBrdNoBridgeAtSlotPath;
constexpr int32_t kInvalidSession = -313020;
constexpr int32_t kInvalidBridge = -313021;
constexpr int32_t kUnknownAttribute = -313022;
constexpr int32_t kInvalidArgument = -313023;
constexpr int32_t kNotSupported = -313024;
constexpr int32_t kSessionRefused = -313025;
constexpr int32_t kNoConfiguration = -313026;
constexpr int32_t kNotFound = -313027;

constexpr uint32_t kNoSession = nDriver::kNoSession;
constexpr uint32_t kTheBridge = 1;
constexpr uint32_t kAttrControllerBridge = nDriver::kPciBrdAttrControllerBridge;

struct tBridgeState {
  bool m_Present = true;
  std::string m_SlotPath = "MR00:1C,00";
  // Where the bridge sits and the bus behind it.
  uint32_t m_Bus = 0, m_Device = 0x1C, m_Function = 0, m_SecondaryBus = 1;
  uint32_t m_VendorId = 0, m_DeviceId = 0, m_SubsystemVendorId = 0, m_SubsystemId = 0;
  std::map<uint32_t, uint32_t> m_Attributes = {{kAttrControllerBridge, 1}};
};

tSessionTable<tBridgeState>& sessions() {
  static tSessionTable<tBridgeState> table(kNoSession);
  return table;
}

const char kModuleAnchor = 0;

tBridgeState stateFrom(const std::map<std::string, std::string>& keys) {
  tBridgeState state;
  const std::map<std::string, uint32_t*> numbers = {
      {"bus", &state.m_Bus},
      {"device", &state.m_Device},
      {"function", &state.m_Function},
      {"secondarybus", &state.m_SecondaryBus},
      {"vendorid", &state.m_VendorId},
      {"deviceid", &state.m_DeviceId},
      {"subsystemvendorid", &state.m_SubsystemVendorId},
      {"subsystemid", &state.m_SubsystemId},
  };
  for (const auto& key : keys) {
    uint32_t id, value;
    auto number = numbers.find(key.first);
    if (key.first == "present") {
      parseYesNo(key.second, state.m_Present);
    } else if (key.first == "slotpath") {
      state.m_SlotPath = key.second;
    } else if (number != numbers.end()) {
      parseU32(key.second, *number->second);
    } else if (parseAttributeKey(key.first, id) && parseU32(key.second, value)) {
      state.m_Attributes[id] = value;
    }
  }
  return state;
}

bool sameTextIgnoringCase(const std::string& a, const char* b) { return lowerAscii(a) == lowerAscii(b); }

// Runs action(state) when the session is open and the bridge handle names the bridge.
template <typename tAction>
int32_t withBridge(uint32_t session, uint32_t bridge, tAction action) {
  return sessions().with(session, kInvalidSession, [&](tBridgeState& state) {
    return state.m_Present && bridge == kTheBridge ? action(state) : kInvalidBridge;
  });
}

// The array half of the two-call protocol. A sizing call (no array) always reports the count
// with -313002, also a count of 0, so that the caller learns that the list is empty.
int32_t copyList(const std::vector<uint32_t>& items, uint32_t* array, uint32_t* count) {
  const uint32_t needed = uint32_t(items.size());
  if (!array || *count < needed) {
    *count = needed;
    return kBufferTooSmall;
  }
  for (uint32_t i = 0; i < needed; ++i) array[i] = items[i];
  *count = needed;
  return 0;
}

}  // namespace

KQSIM_EXPORT int32_t __cdecl KqPciBrd_OpenSession(uint32_t value, uint32_t* session) {
  if (!session) return kInvalidArgument;
  return openConfiguredSession(sessions(), &kModuleAnchor, "Bridge", stateFrom, kNoConfiguration, kSessionRefused,
                               session);
}

KQSIM_EXPORT int32_t __cdecl KqPciBrd_CloseSession(uint32_t session) {
  return sessions().close(session) ? 0 : kInvalidSession;
}

KQSIM_EXPORT int32_t __cdecl KqPciBrd_FindBridgesByPciIds(uint32_t session, uint32_t vendorId, uint32_t deviceId,
                                                         uint32_t subsystemVendorId, uint32_t subsystemId,
                                                         uint32_t* bridges, uint32_t* count) {
  if (!count) return kInvalidArgument;
  return sessions().with(session, kInvalidSession, [&](tBridgeState& s) {
    const bool match = s.m_Present && s.m_VendorId == vendorId && s.m_DeviceId == deviceId &&
                       s.m_SubsystemVendorId == subsystemVendorId && s.m_SubsystemId == subsystemId;
    return copyList(match ? std::vector<uint32_t>{kTheBridge} : std::vector<uint32_t>{}, bridges, count);
  });
}

KQSIM_EXPORT int32_t __cdecl KqPciBrd_FindBridgeByAddress(uint32_t session, uint32_t bus, uint32_t device,
                                                         uint32_t function, uint32_t* bridge) {
  if (!bridge) return kInvalidArgument;
  return sessions().with(session, kInvalidSession, [&](tBridgeState& s) {
    if (!s.m_Present || s.m_Bus != bus || s.m_Device != device || s.m_Function != function) return kNotFound;
    *bridge = kTheBridge;
    return int32_t(0);
  });
}

// Slot path texts compare without case: hexadecimal digits may be written either way.
KQSIM_EXPORT int32_t __cdecl KqPciBrd_FindBridgeBySlotPath(uint32_t session, const char* slotPath, uint32_t* bridge) {
  if (!slotPath || !bridge) return kInvalidArgument;
  return sessions().with(session, kInvalidSession, [&](tBridgeState& s) {
    if (!s.m_Present || !sameTextIgnoringCase(s.m_SlotPath, slotPath)) return kNoBridgeAtSlotPath;
    *bridge = kTheBridge;
    return int32_t(0);
  });
}

KQSIM_EXPORT int32_t __cdecl KqPciBrd_FindParentBridgeForBus(uint32_t session, uint32_t bus, uint32_t* bridge) {
  if (!bridge) return kInvalidArgument;
  return sessions().with(session, kInvalidSession, [&](tBridgeState& s) {
    if (!s.m_Present || s.m_SecondaryBus != bus) return kNotFound;
    *bridge = kTheBridge;
    return int32_t(0);
  });
}

// The bridge sits directly on a root bus: it has no parent bridge.
KQSIM_EXPORT int32_t __cdecl KqPciBrd_GetBridgeParent(uint32_t session, uint32_t bridge, uint32_t* parent) {
  if (!parent) return kInvalidArgument;
  return withBridge(session, bridge, [](tBridgeState&) { return kNotFound; });
}

KQSIM_EXPORT int32_t __cdecl KqPciBrd_GetBridgeChildren(uint32_t session, uint32_t bridge, uint32_t* children,
                                                       uint32_t* count) {
  if (!count) return kInvalidArgument;
  return withBridge(session, bridge, [&](tBridgeState&) { return copyList({}, children, count); });
}

KQSIM_EXPORT int32_t __cdecl KqPciBrd_GetBusChildren(uint32_t session, uint32_t bus, uint32_t* children,
                                                    uint32_t* count) {
  if (!count) return kInvalidArgument;
  return sessions().with(session, kInvalidSession, [&](tBridgeState& s) {
    const bool here = s.m_Present && s.m_Bus == bus;
    return copyList(here ? std::vector<uint32_t>{kTheBridge} : std::vector<uint32_t>{}, children, count);
  });
}

KQSIM_EXPORT int32_t __cdecl KqPciBrd_GetRootBuses(uint32_t session, uint32_t* buses, uint32_t* count) {
  if (!count) return kInvalidArgument;
  return sessions().with(session, kInvalidSession, [&](tBridgeState& s) { return copyList({s.m_Bus}, buses, count); });
}

KQSIM_EXPORT int32_t __cdecl KqPciBrd_GetBridgeAddress(uint32_t session, uint32_t bridge, uint32_t* bus,
                                                      uint32_t* device, uint32_t* function) {
  if (!bus || !device || !function) return kInvalidArgument;
  return withBridge(session, bridge, [&](tBridgeState& s) {
    *bus = s.m_Bus;
    *device = s.m_Device;
    *function = s.m_Function;
    return int32_t(0);
  });
}

KQSIM_EXPORT int32_t __cdecl KqPciBrd_GetBridgeSlotPath(uint32_t session, uint32_t bridge, char* buffer,
                                                       uint32_t* size) {
  if (!size) return kInvalidArgument;
  return withBridge(session, bridge,
                    [&](tBridgeState& s) { return copyOut(s.m_SlotPath, buffer, size, kBufferTooSmall); });
}

KQSIM_EXPORT int32_t __cdecl KqPciBrd_GetBridgeIds(uint32_t session, uint32_t bridge, uint32_t* vendorId,
                                                  uint32_t* deviceId, uint32_t* subsystemVendorId,
                                                  uint32_t* subsystemId) {
  if (!vendorId || !deviceId || !subsystemVendorId || !subsystemId) return kInvalidArgument;
  return withBridge(session, bridge, [&](tBridgeState& s) {
    *vendorId = s.m_VendorId;
    *deviceId = s.m_DeviceId;
    *subsystemVendorId = s.m_SubsystemVendorId;
    *subsystemId = s.m_SubsystemId;
    return int32_t(0);
  });
}

// Setting changes the session's snapshot only; kqsimulator.ini is never written.
KQSIM_EXPORT int32_t __cdecl KqPciBrd_SetAttributeU32(uint32_t session, uint32_t bridge, uint32_t id,
                                                     uint32_t value) {
  return withBridge(session, bridge, [&](tBridgeState& s) {
    s.m_Attributes[id] = value;
    return int32_t(0);
  });
}

KQSIM_EXPORT int32_t __cdecl KqPciBrd_GetAttributeU32(uint32_t session, uint32_t bridge, uint32_t id,
                                                     uint32_t* value) {
  if (!value) return kInvalidArgument;
  return withBridge(session, bridge, [&](tBridgeState& s) {
    auto it = s.m_Attributes.find(id);
    if (it == s.m_Attributes.end()) return kUnknownAttribute;
    *value = it->second;
    return int32_t(0);
  });
}

KQSIM_EXPORT int32_t __cdecl KqPciBrd_OpenBridge(uint32_t session, uint32_t bridge) {
  return withBridge(session, bridge, [](tBridgeState&) { return int32_t(0); });
}

KQSIM_EXPORT int32_t __cdecl KqPciBrd_CloseBridge(uint32_t session, uint32_t bridge) {
  return withBridge(session, bridge, [](tBridgeState&) { return int32_t(0); });
}

KQSIM_EXPORT int32_t __cdecl KqPciBrd_EepromUpdate(uint32_t session, uint32_t bridge, uint32_t region, uint32_t offset,
                                                  const void* data, uint32_t length, uint32_t flags,
                                                  uint32_t* written) {
  return withBridge(session, bridge, [](tBridgeState&) { return kNotSupported; });
}

KQSIM_REQUIRE_EXPORTS(KQPCIBRD_FUNCTIONS);
