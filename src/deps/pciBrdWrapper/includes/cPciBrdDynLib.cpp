// Loading the PCI bridge driver library, forwarding to its functions, and the slot path texts.
#include "deps/pciBrdWrapper/includes/cPciBrdDynLib.h"

#include <new>

namespace nKqTalvoren_16_2 {
namespace nKqPciBrdWrapper_15_0 {

namespace {

// Binds the driver library once and turns its functions into member calls. The constructor loads
// the module and runs one lookup per entry of KQPCIBRD_FUNCTIONS, filling m_Functions; nothing
// here changes the slots afterwards, so a member call only tests its slot and passes its arguments
// on. Load and lookup failures go into the constructor's tJsonStatus, while later calls answer
// with an int32_t code and the two close calls report nothing. The slot path calls also translate
// between cSlotPath and text.
const tErrorSite kSiteFunctionMissing = {"deps\\pciBrdWrapper\\includes\\cpcibrddynlib", 195, kComponentName, ""};

template <typename tFunction, typename... tArguments>
int32_t forward(tFunction function, tArguments... arguments) {
  return kqdynlib_forward(kPciBrdFunctionNotLoaded, function, arguments...);
}

}  // namespace

cPciBrdDynLib::cPciBrdDynLib(tJsonStatus& status) {
  // In the body: a member initialiser would fill m_Functions before its own initialisers null it.
  m_Module = kqdynlib_loadTable(kPciBrdLibraryName, m_Functions, KQDYNLIB_RESOLVE_ROWS(KQPCIBRD_FUNCTIONS),
                                kPciBrdFunctionNotLoaded, kSiteFunctionMissing, status);
}

// Closes no session or bridge; callers do that while the object still exists.
cPciBrdDynLib::~cPciBrdDynLib() = default;

int32_t cPciBrdDynLib::openSession(uint32_t value, uint32_t* session) {
  return forward(m_Functions.m_OpenSession, value, session);
}

void cPciBrdDynLib::closeSession(uint32_t session) {
  if (m_Functions.m_CloseSession) m_Functions.m_CloseSession(session);
}

int32_t cPciBrdDynLib::findBridgesByPciIds(uint32_t session, uint32_t vendorId, uint32_t deviceId,
                                           uint32_t subsystemVendorId, uint32_t subsystemId, uint32_t* bridges,
                                           uint32_t* count) {
  // The four ids share one type, so the compiler would not notice two of them swapped; their order
  // must match the function's type in the table.
  return forward(m_Functions.m_FindBridgesByPciIds, session, vendorId, deviceId, subsystemVendorId, subsystemId,
                 bridges, count);
}

int32_t cPciBrdDynLib::findBridgeByAddress(uint32_t session, uint32_t bus, uint32_t device, uint32_t function,
                                           uint32_t* bridge) {
  return forward(m_Functions.m_FindBridgeByAddress, session, bus, device, function, bridge);
}

int32_t cPciBrdDynLib::findBridgeBySlotPath(uint32_t session, const cSlotPath& path, uint32_t* bridge) {
  // Tested before formatting, so a missing function is reported even for a path that cannot be
  // formatted.
  if (!m_Functions.m_FindBridgeBySlotPath) return kPciBrdFunctionNotLoaded;
  tStatus status;
  nKqPxiDriverTools_1_0::cCharBuffer text;
  path.formatFull(text, status);
  if (status.isError()) return status.getCode();
  return m_Functions.m_FindBridgeBySlotPath(session, text.text(), bridge);
}

int32_t cPciBrdDynLib::findParentBridgeForBus(uint32_t session, uint32_t bus, uint32_t* bridge) {
  return forward(m_Functions.m_FindParentBridgeForBus, session, bus, bridge);
}

int32_t cPciBrdDynLib::getBridgeParent(uint32_t session, uint32_t bridge, uint32_t* parent) {
  return forward(m_Functions.m_GetBridgeParent, session, bridge, parent);
}

int32_t cPciBrdDynLib::getBridgeChildren(uint32_t session, uint32_t bridge, uint32_t* children, uint32_t* count) {
  return forward(m_Functions.m_GetBridgeChildren, session, bridge, children, count);
}

int32_t cPciBrdDynLib::getBusChildren(uint32_t session, uint32_t bus, uint32_t* children, uint32_t* count) {
  return forward(m_Functions.m_GetBusChildren, session, bus, children, count);
}

int32_t cPciBrdDynLib::getRootBuses(uint32_t session, uint32_t* buses, uint32_t* count) {
  return forward(m_Functions.m_GetRootBuses, session, buses, count);
}

int32_t cPciBrdDynLib::getBridgeAddress(uint32_t session, uint32_t bridge, uint32_t* bus, uint32_t* device,
                                        uint32_t* function) {
  return forward(m_Functions.m_GetBridgeAddress, session, bridge, bus, device, function);
}

int32_t cPciBrdDynLib::getBridgeSlotPath(uint32_t session, uint32_t bridge, cSlotPath& path) {
  if (!m_Functions.m_GetBridgeSlotPath) return kPciBrdFunctionNotLoaded;
  uint32_t size = 0;
  int32_t result = m_Functions.m_GetBridgeSlotPath(session, bridge, nullptr, &size);
  // The size query is expected to fail with exactly this code. Any other result, success included,
  // goes back to the caller with path untouched.
  if (result != kPciBrdBufferTooSmall) return result;
  // One byte more than the driver is told, always NUL: a driver that fills its whole buffer
  // still leaves a terminated text that is read no further than that buffer.
  const uint32_t room = size;
  // Keeps room + 1 within 0x7FFFFFFF, so the addition cannot wrap where size_t has 32 bits. With a
  // size of 12, 13 bytes are allocated: the driver gets indexes 0 to 11 and index 12 holds the
  // NUL.
  if (room > 0x7FFFFFFEu) return kqveskerr_memoryFull;
  char* buffer = new (std::nothrow) char[static_cast<size_t>(room) + 1]();
  if (buffer == nullptr) return kqveskerr_memoryFull;
  result = m_Functions.m_GetBridgeSlotPath(session, bridge, buffer, &size);
  // A negative result skips parsing and is returned without a retry, even if the text outgrew the
  // buffer between the calls. Otherwise the parse code replaces the driver's result, so a positive
  // driver code is not passed on.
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
  return forward(m_Functions.m_GetBridgeIds, session, bridge, vendorId, deviceId, subsystemVendorId, subsystemId);
}

int32_t cPciBrdDynLib::setAttributeU32(uint32_t session, uint32_t bridge, uint32_t id, uint32_t value) {
  return forward(m_Functions.m_SetAttributeU32, session, bridge, id, value);
}

int32_t cPciBrdDynLib::getAttributeU32(uint32_t session, uint32_t bridge, uint32_t id, uint32_t* value) {
  return forward(m_Functions.m_GetAttributeU32, session, bridge, id, value);
}

int32_t cPciBrdDynLib::openBridge(uint32_t session, uint32_t bridge) {
  return forward(m_Functions.m_OpenBridge, session, bridge);
}

void cPciBrdDynLib::closeBridge(uint32_t session, uint32_t bridge) {
  if (m_Functions.m_CloseBridge) m_Functions.m_CloseBridge(session, bridge);
}

int32_t cPciBrdDynLib::eepromUpdate(uint32_t session, uint32_t bridge, uint32_t region, uint32_t offset,
                                    const void* data, uint32_t length, uint32_t flags, uint32_t* written) {
  return forward(m_Functions.m_EepromUpdate, session, bridge, region, offset, data, length, flags, written);
}

}  // namespace nKqPciBrdWrapper_15_0
}  // namespace nKqTalvoren_16_2
