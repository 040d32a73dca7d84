// Sessions, bridge searches and attributes of the PCI bridge driver; negative driver results
// become exceptions at the operation's site.
#include "deps/pciBrdWrapper/includes/cPciBrdWrapper_ex.h"

#include <memory>
#include <new>

#include "err/kqException.h"

namespace nKqTalvoren_16_2 {
namespace nKqPciBrdWrapper_15_0 {

namespace {

// Turns calls on a driver session into plain results or exceptions. The operations pass m_Session
// to m_Library and hand the result to raiseIfFailed, which throws with the constant site of that
// operation; the list operations go through readList, which may call the driver twice. OpenSession
// has to come first: the operations do not test m_SessionOpen, and without a session they pass
// kNoSession on to the library. CloseSession and CloseBridge are the exceptions to the rule, as
// they drop the driver's result and raise nothing for it.
constexpr const char* kWrapperFile = "deps\\pciBrdWrapper\\includes\\cpcibrdwrapper_ex";

constexpr tErrorSite site(uint32_t line) { return tErrorSite{kWrapperFile, line, kComponentName, "l_MacroStatus"}; }
const tErrorSite kSiteOpenSession = site(67);
const tErrorSite kSiteFindByIdsList = site(123);
const tErrorSite kSiteFindByIds = site(129);
const tErrorSite kSiteFindByAddress = site(151);
const tErrorSite kSiteFindBridgeBySlotPath = site(173);
const tErrorSite kSiteFindParent = site(195);
const tErrorSite kSiteBridgeParent = site(217);
const tErrorSite kSiteBridgeChildrenList = site(253);
const tErrorSite kSiteBridgeChildren = site(259);
const tErrorSite kSiteBusChildrenList = site(291);
const tErrorSite kSiteBusChildren = site(297);
const tErrorSite kSiteRootBusesList = site(326);
const tErrorSite kSiteRootBuses = site(332);
const tErrorSite kSiteBridgeAddress = site(351);
const tErrorSite kSiteBridgeSlotPath = site(365);
const tErrorSite kSiteBridgeIds = site(385);
const tErrorSite kSiteSetAttribute = site(401);
const tErrorSite kSiteGetAttribute = site(417);
const tErrorSite kSiteOpenBridge = site(429);
const tErrorSite kSiteEepromUpdate = site(463);

void raiseIfFailed(int32_t result, const tErrorSite& where) {
  // Zero and positive results pass silently, so a warning from the driver is not reported to the
  // caller. A function that was not loaded answers -313008 and therefore raises here like a driver
  // error.
  if (result < 0) raiseAtSite(result, where);
}

// The two-call protocol of the list operations: the count first, then the array. call(array,
// count) makes one driver call.
template <typename tCall>
void readList(tCall call, tBridgeList& out, const tErrorSite& secondCallSite, const tErrorSite& firstCallSite) {
  uint32_t count = 0;
  // A null array with room 0 asks for the count. The expected answer is the error
  // kPciBrdBufferTooSmall, so it must be tested before raiseIfFailed, which would throw on it.
  int32_t result = call(nullptr, &count);
  if (result != kPciBrdBufferTooSmall) {
    // A result of 0 or above means that no list was announced: the function returns and out keeps
    // its old content.
    raiseIfFailed(result, firstCallSite);
    return;
  }
  // Kept apart because the second call gets &count again, as the array's room, and may overwrite
  // it.
  const uint32_t reported = count;
  // Never a null array for the second call, also for a count of 0.
  std::unique_ptr<uint32_t[]> array(new uint32_t[reported ? reported : 1]());
  result = call(array.get(), &count);
  // There is no retry: if the list has grown since the first call and the driver answers -313002
  // again, that is raised as well.
  raiseIfFailed(result, secondCallSite);
  // Reached only after both calls, so a driver failure leaves out unchanged. A reported count of 0
  // empties it.
  out.assign(array.get(), array.get() + reported);
}

}  // namespace

cPciBrdWrapper_ex::cPciBrdWrapper_ex(tJsonStatus& status) : m_Library(status) {}

// The body runs before m_Library is destroyed, so the driver can still be reached for closing the
// session.
cPciBrdWrapper_ex::~cPciBrdWrapper_ex() { CloseSession(); }

void cPciBrdWrapper_ex::OpenSession(uint32_t value) {
  if (m_SessionOpen) CloseSession();
  // The driver writes to a local, and the members change only after success. On failure m_Session
  // stays kNoSession and a later CloseSession does nothing.
  uint32_t session = kNoSession;
  raiseIfFailed(m_Library.openSession(value, &session), kSiteOpenSession);
  m_Session = session;
  m_SessionOpen = true;
}

void cPciBrdWrapper_ex::CloseSession() {
  // Without an open session there is nothing to close: the driver never sees the "no session" handle.
  if (!m_SessionOpen) return;
  // The driver's result is not examined; the session counts as closed afterwards in either case,
  // so a second close is not attempted.
  m_Library.closeSession(m_Session);
  m_Session = kNoSession;
  m_SessionOpen = false;
}

void cPciBrdWrapper_ex::FindBridgesByPciIds(uint32_t vendorId, uint32_t deviceId, uint32_t subsystemVendorId,
                                            uint32_t subsystemId, tBridgeList& bridges) {
  readList(
      [&](uint32_t* array, uint32_t* count) {
        return m_Library.findBridgesByPciIds(m_Session, vendorId, deviceId, subsystemVendorId, subsystemId, array,
                                             count);
      },
      bridges, kSiteFindByIdsList, kSiteFindByIds);
}

void cPciBrdWrapper_ex::FindBridgeByAddress(uint32_t bus, uint32_t device, uint32_t function, uint32_t& bridge) {
  raiseIfFailed(m_Library.findBridgeByAddress(m_Session, bus, device, function, &bridge), kSiteFindByAddress);
}

void cPciBrdWrapper_ex::FindBridgeBySlotPath(const cSlotPath& path, uint32_t& bridge) {
  raiseIfFailed(m_Library.findBridgeBySlotPath(m_Session, path, &bridge), kSiteFindBridgeBySlotPath);
}

uint32_t cPciBrdWrapper_ex::FindBridgeBySlotPathOrNone(const cSlotPath& path) {
  uint32_t bridge = kNoBridge;
  const int32_t result = m_Library.findBridgeBySlotPath(m_Session, path, &bridge);
  if (result == kPciBrdNoBridgeAtSlotPath) return kNoBridge;
  raiseIfFailed(result, kSiteFindBridgeBySlotPath);
  return bridge;
}

void cPciBrdWrapper_ex::FindParentBridgeForBus(uint32_t bus, uint32_t& bridge) {
  raiseIfFailed(m_Library.findParentBridgeForBus(m_Session, bus, &bridge), kSiteFindParent);
}

void cPciBrdWrapper_ex::GetBridgeParent(uint32_t bridge, uint32_t& parent) {
  raiseIfFailed(m_Library.getBridgeParent(m_Session, bridge, &parent), kSiteBridgeParent);
}

void cPciBrdWrapper_ex::GetBridgeChildren(uint32_t bridge, tBridgeList& children) {
  readList([&](uint32_t* array, uint32_t* count) { return m_Library.getBridgeChildren(m_Session, bridge, array, count); },
           children, kSiteBridgeChildrenList, kSiteBridgeChildren);
}

void cPciBrdWrapper_ex::GetBusChildren(uint32_t bus, tBridgeList& children) {
  readList([&](uint32_t* array, uint32_t* count) { return m_Library.getBusChildren(m_Session, bus, array, count); },
           children, kSiteBusChildrenList, kSiteBusChildren);
}

void cPciBrdWrapper_ex::GetRootBuses(tBridgeList& buses) {
  readList([&](uint32_t* array, uint32_t* count) { return m_Library.getRootBuses(m_Session, array, count); }, buses,
           kSiteRootBusesList, kSiteRootBuses);
}

void cPciBrdWrapper_ex::GetBridgeAddress(uint32_t bridge, uint32_t& bus, uint32_t& device, uint32_t& function) {
  raiseIfFailed(m_Library.getBridgeAddress(m_Session, bridge, &bus, &device, &function), kSiteBridgeAddress);
}

void cPciBrdWrapper_ex::GetBridgeSlotPath(uint32_t bridge, cSlotPath& path) {
  raiseIfFailed(m_Library.getBridgeSlotPath(m_Session, bridge, path), kSiteBridgeSlotPath);
}

void cPciBrdWrapper_ex::GetBridgeIds(uint32_t bridge, uint32_t& vendorId, uint32_t& deviceId,
                                     uint32_t& subsystemVendorId, uint32_t& subsystemId) {
  raiseIfFailed(m_Library.getBridgeIds(m_Session, bridge, &vendorId, &deviceId, &subsystemVendorId, &subsystemId),
                kSiteBridgeIds);
}

void cPciBrdWrapper_ex::SetAttributeU32(uint32_t bridge, uint32_t id, uint32_t value) {
  raiseIfFailed(m_Library.setAttributeU32(m_Session, bridge, id, value), kSiteSetAttribute);
}

void cPciBrdWrapper_ex::GetAttributeU32(uint32_t bridge, uint32_t id, uint32_t& value) {
  raiseIfFailed(m_Library.getAttributeU32(m_Session, bridge, id, &value), kSiteGetAttribute);
}

void cPciBrdWrapper_ex::OpenBridge(uint32_t bridge) {
  raiseIfFailed(m_Library.openBridge(m_Session, bridge), kSiteOpenBridge);
}

// Unlike OpenBridge, a failure is not reported to the caller.
void cPciBrdWrapper_ex::CloseBridge(uint32_t bridge) { m_Library.closeBridge(m_Session, bridge); }

void cPciBrdWrapper_ex::EepromUpdate(uint32_t bridge, uint32_t region, uint32_t offset, const void* data,
                                     uint32_t length, uint32_t flags, uint32_t* written) {
  raiseIfFailed(m_Library.eepromUpdate(m_Session, bridge, region, offset, data, length, flags, written),
                kSiteEepromUpdate);
}

}  // namespace nKqPciBrdWrapper_15_0
}  // namespace nKqTalvoren_16_2
