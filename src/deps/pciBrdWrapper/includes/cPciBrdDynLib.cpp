// Loading the PCI bridge driver library, forwarding to its functions, and the slot path texts.
#include "deps/pciBrdWrapper/includes/cPciBrdDynLib.h"

#include <new>

#include "kqdynlib/dynload.h"

namespace nKqTalvoren_16_2 {
namespace nKqPciBrdWrapper_15_0 {

namespace {

const tErrorSite kSiteFunctionMissing = {"deps\\pciBrdWrapper\\includes\\cpcibrddynlib", 195, kComponentName, ""};

template <typename tFunction>
bool resolve(tFunction& slot, nWinlap::tModuleHandle module, int index, tJsonStatus& status) {
  slot = reinterpret_cast<tFunction>(kqdynlib_symbol(module, kPciBrdFunctionNames[index], status));
  return slot != nullptr;
}

}  // namespace

cPciBrdDynLib::cPciBrdDynLib(tJsonStatus& status) {
  if (status.isError()) return;
  m_Module = kqdynlib_load(kPciBrdLibraryName, status);
  if (status.isError()) return;
  // After the first failure the status holds an error and the later names are not tried.
  const nWinlap::tModuleHandle module = m_Module.get();
  bool complete = resolve(m_OpenSession, module, 0, status);
  complete &= resolve(m_CloseSession, module, 1, status);
  complete &= resolve(m_FindBridgesByPciIds, module, 2, status);
  complete &= resolve(m_FindBridgeByAddress, module, 3, status);
  complete &= resolve(m_FindBridgeBySlotPath, module, 4, status);
  complete &= resolve(m_FindParentBridgeForBus, module, 5, status);
  complete &= resolve(m_GetBridgeParent, module, 6, status);
  complete &= resolve(m_GetBridgeChildren, module, 7, status);
  complete &= resolve(m_GetBusChildren, module, 8, status);
  complete &= resolve(m_GetRootBuses, module, 9, status);
  complete &= resolve(m_GetBridgeAddress, module, 10, status);
  complete &= resolve(m_GetBridgeSlotPath, module, 11, status);
  complete &= resolve(m_GetBridgeIds, module, 12, status);
  complete &= resolve(m_SetAttributeU32, module, 13, status);
  complete &= resolve(m_GetAttributeU32, module, 14, status);
  complete &= resolve(m_OpenBridge, module, 15, status);
  complete &= resolve(m_CloseBridge, module, 16, status);
  complete &= resolve(m_EepromUpdate, module, 17, status);
  static_assert(kPciBrdFunctionCount == 18, "every function of the table is resolved above");
  if (!status.isError() && !complete) status.setFromSiteWithoutName(kPciBrdFunctionNotLoaded, kSiteFunctionMissing);
}

cPciBrdDynLib::~cPciBrdDynLib() = default;

int32_t cPciBrdDynLib::openSession(uint32_t value, uint32_t* session) {
  return m_OpenSession ? m_OpenSession(value, session) : kPciBrdFunctionNotLoaded;
}

void cPciBrdDynLib::closeSession(uint32_t session) {
  if (m_CloseSession) m_CloseSession(session);
}

int32_t cPciBrdDynLib::findBridgesByPciIds(uint32_t session, uint32_t vendorId, uint32_t deviceId,
                                           uint32_t subsystemVendorId, uint32_t subsystemId, uint32_t* bridges,
                                           uint32_t* count) {
  if (!m_FindBridgesByPciIds) return kPciBrdFunctionNotLoaded;
  return m_FindBridgesByPciIds(session, vendorId, deviceId, subsystemVendorId, subsystemId, bridges, count);
}

int32_t cPciBrdDynLib::findBridgeByAddress(uint32_t session, uint32_t bus, uint32_t device, uint32_t function,
                                           uint32_t* bridge) {
  return m_FindBridgeByAddress ? m_FindBridgeByAddress(session, bus, device, function, bridge)
                               : kPciBrdFunctionNotLoaded;
}

int32_t cPciBrdDynLib::findBridgeBySlotPath(uint32_t session, const cSlotPath& path, uint32_t* bridge) {
  if (!m_FindBridgeBySlotPath) return kPciBrdFunctionNotLoaded;
  tStatus status;
  nKqPxiDriverTools_1_0::cCharBuffer text;
  path.formatFull(text, status);
  if (status.isError()) return status.getCode();
  return m_FindBridgeBySlotPath(session, text.text(), bridge);
}

int32_t cPciBrdDynLib::findParentBridgeForBus(uint32_t session, uint32_t bus, uint32_t* bridge) {
  return m_FindParentBridgeForBus ? m_FindParentBridgeForBus(session, bus, bridge) : kPciBrdFunctionNotLoaded;
}

int32_t cPciBrdDynLib::getBridgeParent(uint32_t session, uint32_t bridge, uint32_t* parent) {
  return m_GetBridgeParent ? m_GetBridgeParent(session, bridge, parent) : kPciBrdFunctionNotLoaded;
}

int32_t cPciBrdDynLib::getBridgeChildren(uint32_t session, uint32_t bridge, uint32_t* children, uint32_t* count) {
  return m_GetBridgeChildren ? m_GetBridgeChildren(session, bridge, children, count) : kPciBrdFunctionNotLoaded;
}

int32_t cPciBrdDynLib::getBusChildren(uint32_t session, uint32_t bus, uint32_t* children, uint32_t* count) {
  return m_GetBusChildren ? m_GetBusChildren(session, bus, children, count) : kPciBrdFunctionNotLoaded;
}

int32_t cPciBrdDynLib::getRootBuses(uint32_t session, uint32_t* buses, uint32_t* count) {
  return m_GetRootBuses ? m_GetRootBuses(session, buses, count) : kPciBrdFunctionNotLoaded;
}

int32_t cPciBrdDynLib::getBridgeAddress(uint32_t session, uint32_t bridge, uint32_t* bus, uint32_t* device,
                                        uint32_t* function) {
  return m_GetBridgeAddress ? m_GetBridgeAddress(session, bridge, bus, device, function) : kPciBrdFunctionNotLoaded;
}

int32_t cPciBrdDynLib::getBridgeSlotPath(uint32_t session, uint32_t bridge, cSlotPath& path) {
  if (!m_GetBridgeSlotPath) return kPciBrdFunctionNotLoaded;
  uint32_t size = 0;
  int32_t result = m_GetBridgeSlotPath(session, bridge, nullptr, &size);
  if (result != kPciBrdBufferTooSmall) return result;
  // One byte more than the driver is told, always NUL: a driver that fills its whole buffer
  // still leaves a terminated text that is read no further than that buffer.
  const uint32_t room = size;
  if (room > 0x7FFFFFFEu) return kqveskerr_memoryFull;
  char* buffer = new (std::nothrow) char[static_cast<size_t>(room) + 1]();
  if (buffer == nullptr) return kqveskerr_memoryFull;
  result = m_GetBridgeSlotPath(session, bridge, buffer, &size);
  if (result >= 0) {
    buffer[room] = '\0';
    tStatus status;
    path.parse(buffer, status);
    result = status.getCode();
  }
  delete[] buffer;
  return result;
}

int32_t cPciBrdDynLib::getBridgeIds(uint32_t session, uint32_t bridge, uint32_t* vendorId, uint32_t* deviceId,
                                    uint32_t* subsystemVendorId, uint32_t* subsystemId) {
  if (!m_GetBridgeIds) return kPciBrdFunctionNotLoaded;
  return m_GetBridgeIds(session, bridge, vendorId, deviceId, subsystemVendorId, subsystemId);
}

int32_t cPciBrdDynLib::setAttributeU32(uint32_t session, uint32_t bridge, uint32_t id, uint32_t value) {
  return m_SetAttributeU32 ? m_SetAttributeU32(session, bridge, id, value) : kPciBrdFunctionNotLoaded;
}

int32_t cPciBrdDynLib::getAttributeU32(uint32_t session, uint32_t bridge, uint32_t id, uint32_t* value) {
  return m_GetAttributeU32 ? m_GetAttributeU32(session, bridge, id, value) : kPciBrdFunctionNotLoaded;
}

int32_t cPciBrdDynLib::openBridge(uint32_t session, uint32_t bridge) {
  return m_OpenBridge ? m_OpenBridge(session, bridge) : kPciBrdFunctionNotLoaded;
}

void cPciBrdDynLib::closeBridge(uint32_t session, uint32_t bridge) {
  if (m_CloseBridge) m_CloseBridge(session, bridge);
}

int32_t cPciBrdDynLib::eepromUpdate(uint32_t session, uint32_t bridge, uint32_t region, uint32_t offset,
                                    const void* data, uint32_t length, uint32_t flags, uint32_t* written) {
  if (!m_EepromUpdate) return kPciBrdFunctionNotLoaded;
  return m_EepromUpdate(session, bridge, region, offset, data, length, flags, written);
}

}  // namespace nKqPciBrdWrapper_15_0
}  // namespace nKqTalvoren_16_2
