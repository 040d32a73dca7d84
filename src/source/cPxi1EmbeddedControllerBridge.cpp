// The live bridge attribute of the controller item: each request loads the PCI bridge driver,
// reads attribute 0x20000300 of the bridge at the controller's slot path, and releases the driver.
#include "deps/pciBrdWrapper/includes/cPciBrdWrapper_ex.h"
#include "err/kqException.h"
#include "source/cPxi1EmbeddedControllerDiscovery.h"

namespace nKqTalvoren_16_2 {

using namespace nKqPciBrdWrapper_15_0;

uint32_t readBridgeU32Attribute(const tControllerList& list) {
  tJsonStatus loadStatus;
  cPciBrdWrapper_ex wrapper(loadStatus);
  raiseIfError(loadStatus);
  wrapper.OpenSession(0);

  tStatus parseStatus;
  cSlotPath slotPath(list.m_SlotPath.c_str(), parseStatus);  // elements only: root 0
  raiseIfError(parseStatus);

  // A path without a bridge still gets an attribute read, with no bridge handle.
  const uint32_t bridge = wrapper.FindBridgeBySlotPathOrNone(slotPath);

  // Read into a local: the caller's value is written only when the read succeeded.
  uint32_t value = 0;
  wrapper.GetAttributeU32(bridge, kPciBrdAttrControllerBridge, value);
  wrapper.CloseSession();
  return value;
}

}  // namespace nKqTalvoren_16_2
