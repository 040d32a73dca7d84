// The PCI bridge driver double: exports the functions of the driver's table under their own
// names and forwards each to the shared double state (see README.md). Built a second time with
// KQDOUBLE_INCOMPLETE, which leaves KqPciBrd_GetBridgeIds out.
#include "deps/pciBrdWrapper/includes/kqPciBrdFunctions.h"
#include "kqDoubleState.h"

#if defined(_WIN32)
// The C linkage keeps each exported name free of C++ mangling, so a lookup by the plain name from
// the driver's table finds it.
#define KQDOUBLE_EXPORT extern "C" __declspec(dllexport)
#else
// Default visibility keeps the exports in the library's symbol table even when the build hides
// symbols by default.
#define KQDOUBLE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
// The loader runs the constructor and destructor of this static object, so loading and unloading
// are logged without any exported function being called. Both forward to the state library, which
// outlives this one, so the unload note can still be read afterwards.
struct tLoadNote {
  // The name is more than a label: it becomes the log entry "load kqpcibrd.dll" and the key for
  // kqdouble_loadCount, and the tests compare both literally. It must match the name in the
  // destructor.
  tLoadNote() { kqdouble_noteLoad("kqpcibrd.dll"); }
  ~tLoadNote() { kqdouble_noteUnload("kqpcibrd.dll"); }
} gLoadNote;
}  // namespace

// Every export is declared from the driver's table, so a definition below whose type differs
// from the one the wrapper calls it through does not compile. The function the incomplete build
// leaves out stays declared but undefined, and so is not exported.
#define KQDOUBLE_DECLARE(name, type, member, need, parameters) KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL name parameters;
// Functions with C linkage cannot be overloaded, so a definition with other parameters conflicts
// with its declaration here instead of quietly becoming a second function. The declarations must
// therefore stay above the definitions.
KQPCIBRD_FUNCTIONS(KQDOUBLE_DECLARE)
#undef KQDOUBLE_DECLARE

KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_OpenSession(uint32_t value, uint32_t* session) {
  // The arguments pass through unchanged and the state library logs them. A caller passing 0 shows
  // up as "KqPciBrd_OpenSession(0,&)", which the tests expect.
  return kqdouble_OpenSession(value, session);
}
KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_CloseSession(uint32_t session) { return kqdouble_CloseSession(session); }
KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_FindBridgesByPciIds(uint32_t session, uint32_t vendorId,
                                                                   uint32_t deviceId, uint32_t subsystemVendorId,
                                                                   uint32_t subsystemId, uint32_t* bridges,
                                                                   uint32_t* count) {
  // The count is both input and output: the log shows the value the caller passed in, as "&N". It
  // has to be forwarded as the same pointer, because a local copy would lose the answer.
  return kqdouble_FindBridgesByPciIds(session, vendorId, deviceId, subsystemVendorId, subsystemId, bridges, count);
}
KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_FindBridgeByAddress(uint32_t session, uint32_t bus, uint32_t device,
                                                                   uint32_t function, uint32_t* bridge) {
  return kqdouble_FindBridgeByAddress(session, bus, device, function, bridge);
}
KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_FindBridgeBySlotPath(uint32_t session, const char* slotPath,
                                                                    uint32_t* bridge) {
  // The text is handed on unparsed, so the log shows exactly the slot path the caller built, for
  // example "MR00:1C,00".
  return kqdouble_FindBridgeBySlotPath(session, slotPath, bridge);
}
KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_FindParentBridgeForBus(uint32_t session, uint32_t bus,
                                                                      uint32_t* bridge) {
  return kqdouble_FindParentBridgeForBus(session, bus, bridge);
}
KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_GetBridgeParent(uint32_t session, uint32_t bridge, uint32_t* parent) {
  return kqdouble_GetBridgeParent(session, bridge, parent);
}
KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_GetBridgeChildren(uint32_t session, uint32_t bridge,
                                                                 uint32_t* children, uint32_t* count) {
  return kqdouble_GetBridgeChildren(session, bridge, children, count);
}
KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_GetBusChildren(uint32_t session, uint32_t bus, uint32_t* children,
                                                              uint32_t* count) {
  return kqdouble_GetBusChildren(session, bus, children, count);
}
KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_GetRootBuses(uint32_t session, uint32_t* buses, uint32_t* count) {
  return kqdouble_GetRootBuses(session, buses, count);
}
KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_GetBridgeAddress(uint32_t session, uint32_t bridge, uint32_t* bus,
                                                                uint32_t* device, uint32_t* function) {
  return kqdouble_GetBridgeAddress(session, bridge, bus, device, function);
}
KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_GetBridgeSlotPath(uint32_t session, uint32_t bridge, char* buffer,
                                                                 uint32_t* size) {
  return kqdouble_GetBridgeSlotPath(session, bridge, buffer, size);
}
#if !defined(KQDOUBLE_INCOMPLETE)
// The incomplete build has only the declaration from the table, so a lookup of this name fails
// there. The condition has to match the one around kExports below, which takes the address of
// every function in the table.
KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_GetBridgeIds(uint32_t session, uint32_t bridge, uint32_t* vendorId,
                                                            uint32_t* deviceId, uint32_t* subsystemVendorId,
                                                            uint32_t* subsystemId) {
  return kqdouble_GetBridgeIds(session, bridge, vendorId, deviceId, subsystemVendorId, subsystemId);
}
#endif
KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_SetAttributeU32(uint32_t session, uint32_t bridge, uint32_t id,
                                                               uint32_t value) {
  return kqdouble_SetAttributeU32(session, bridge, id, value);
}
KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_GetAttributeU32(uint32_t session, uint32_t bridge, uint32_t id,
                                                               uint32_t* value) {
  // The state library also has kqdouble_getAttributeU32 with a small g, which serves the
  // controller driver and takes no bridge. The capital letter selects the bridge version; the
  // setter differs from its controller counterpart in the same way.
  return kqdouble_GetAttributeU32(session, bridge, id, value);
}
KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_OpenBridge(uint32_t session, uint32_t bridge) {
  return kqdouble_OpenBridge(session, bridge);
}
KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_CloseBridge(uint32_t session, uint32_t bridge) {
  return kqdouble_CloseBridge(session, bridge);
}
KQDOUBLE_EXPORT int32_t KQPCIBRD_CALL KqPciBrd_EepromUpdate(uint32_t session, uint32_t bridge, uint32_t region,
                                                            uint32_t offset, const void* data, uint32_t length,
                                                            uint32_t flags, uint32_t* written) {
  return kqdouble_EepromUpdate(session, bridge, region, offset, data, length, flags, written);
}

#if !defined(KQDOUBLE_INCOMPLETE)
// Every function of the table is defined: a missing one leaves a reference here unresolved.
#define KQDOUBLE_ADDRESS(name, type, member, need, parameters) reinterpret_cast<const void*>(&name),
// Nothing reads this array, so the attribute keeps the compiler from dropping it and the
// references with it. The incomplete build must skip it, since its missing function would stop the
// link.
__attribute__((used)) static const void* const kExports[] = {KQPCIBRD_FUNCTIONS(KQDOUBLE_ADDRESS)};
#undef KQDOUBLE_ADDRESS
#endif
