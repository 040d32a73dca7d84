// A session with the PCI bridge driver. Every operation raises a kqerr::Exception carrying the
// driver's result when that result is negative.
#pragma once
#include <cstdint>
#include <vector>

#include "pxidrivertools/slotpath/cSlotPath.h"

namespace nKqTalvoren_16_2 {
namespace nKqPciBrdWrapper_15_0 {

using tBridgeList = std::vector<uint32_t>;

// Describes what a caller can do with PCI bridges through one driver session, without tying the
// caller to the driver library. A session is opened first; searches and child lists then yield the
// bridge values that the address, ID, attribute and EEPROM operations take. Results come back
// through reference or pointer parameters, because the void return types leave failures to
// exceptions.
class iPciBrdWrapper_ex {
 public:
  using cSlotPath = nKqPxiDriverTools_1_0::cSlotPath;

  // Virtual, so that deleting through this interface runs the derived destructor, which in
  // cPciBrdWrapper_ex closes an open session.
  virtual ~iPciBrdWrapper_ex() = default;
  virtual void OpenSession(uint32_t value) = 0;
  virtual void CloseSession() = 0;
  virtual bool IsSessionOpen() const = 0;
  // List operations replace the out list when the driver reported one, and leave it otherwise.
  virtual void FindBridgesByPciIds(uint32_t vendorId, uint32_t deviceId, uint32_t subsystemVendorId,
                                   uint32_t subsystemId, tBridgeList& bridges) = 0;
  virtual void FindBridgeByAddress(uint32_t bus, uint32_t device, uint32_t function, uint32_t& bridge) = 0;
  // A slot path without a bridge is a negative result too (-313003) and raises, so a search that
  // may come up empty needs a catch.
  virtual void FindBridgeBySlotPath(const cSlotPath& path, uint32_t& bridge) = 0;
  virtual void FindParentBridgeForBus(uint32_t bus, uint32_t& bridge) = 0;
  virtual void GetBridgeParent(uint32_t bridge, uint32_t& parent) = 0;
  virtual void GetBridgeChildren(uint32_t bridge, tBridgeList& children) = 0;
  // Takes a bus number where GetBridgeChildren takes a bridge; both are uint32_t, so the compiler
  // does not notice a mix-up.
  virtual void GetBusChildren(uint32_t bus, tBridgeList& children) = 0;
  virtual void GetRootBuses(tBridgeList& buses) = 0;
  virtual void GetBridgeAddress(uint32_t bridge, uint32_t& bus, uint32_t& device, uint32_t& function) = 0;
  virtual void GetBridgeSlotPath(uint32_t bridge, cSlotPath& path) = 0;
  virtual void GetBridgeIds(uint32_t bridge, uint32_t& vendorId, uint32_t& deviceId, uint32_t& subsystemVendorId,
                            uint32_t& subsystemId) = 0;
  virtual void SetAttributeU32(uint32_t bridge, uint32_t id, uint32_t value) = 0;
  virtual void GetAttributeU32(uint32_t bridge, uint32_t id, uint32_t& value) = 0;
  virtual void OpenBridge(uint32_t bridge) = 0;
  virtual void CloseBridge(uint32_t bridge) = 0;
  virtual void EepromUpdate(uint32_t bridge, uint32_t region, uint32_t offset, const void* data, uint32_t length,
                            uint32_t flags, uint32_t* written) = 0;
};

}  // namespace nKqPciBrdWrapper_15_0
}  // namespace nKqTalvoren_16_2
