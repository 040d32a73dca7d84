// The PCI bridge driver wrapper: one session with kqpcibrd.dll, which it loads when constructed
// and releases when destroyed. The destructor closes a session that is still open, also while an
// exception passes.
#pragma once
#include "deps/pciBrdWrapper/includes/cPciBrdDynLib.h"
#include "deps/pciBrdWrapper/includes/iPciBrdWrapper_ex.h"

namespace nKqTalvoren_16_2 {
namespace nKqPciBrdWrapper_15_0 {

class cPciBrdWrapper_ex : public iPciBrdWrapper_ex {
 public:
  // Loads the library; a failure is left in the status for the caller to check (never thrown).
  explicit cPciBrdWrapper_ex(tJsonStatus& status);
  ~cPciBrdWrapper_ex() override;
  cPciBrdWrapper_ex(const cPciBrdWrapper_ex&) = delete;
  cPciBrdWrapper_ex& operator=(const cPciBrdWrapper_ex&) = delete;

  // Closes an open session first. On failure no session is open.
  void OpenSession(uint32_t value) override;
  // Does nothing when no session is open.
  void CloseSession() override;
  bool IsSessionOpen() const override { return m_SessionOpen; }
  void FindBridgesByPciIds(uint32_t vendorId, uint32_t deviceId, uint32_t subsystemVendorId, uint32_t subsystemId,
                           tBridgeList& bridges) override;
  void FindBridgeByAddress(uint32_t bus, uint32_t device, uint32_t function, uint32_t& bridge) override;
  void FindBridgeBySlotPath(const cSlotPath& path, uint32_t& bridge) override;
  // The same search taking the driver's "no bridge at the slot path" (-313003) as an answer:
  // kNoBridge then, whatever the driver wrote. Any other failure raises at the search's site.
  uint32_t FindBridgeBySlotPathOrNone(const cSlotPath& path);
  void FindParentBridgeForBus(uint32_t bus, uint32_t& bridge) override;
  void GetBridgeParent(uint32_t bridge, uint32_t& parent) override;
  void GetBridgeChildren(uint32_t bridge, tBridgeList& children) override;
  void GetBusChildren(uint32_t bus, tBridgeList& children) override;
  void GetRootBuses(tBridgeList& buses) override;
  void GetBridgeAddress(uint32_t bridge, uint32_t& bus, uint32_t& device, uint32_t& function) override;
  void GetBridgeSlotPath(uint32_t bridge, cSlotPath& path) override;
  void GetBridgeIds(uint32_t bridge, uint32_t& vendorId, uint32_t& deviceId, uint32_t& subsystemVendorId,
                    uint32_t& subsystemId) override;
  void SetAttributeU32(uint32_t bridge, uint32_t id, uint32_t value) override;
  void GetAttributeU32(uint32_t bridge, uint32_t id, uint32_t& value) override;
  void OpenBridge(uint32_t bridge) override;
  void CloseBridge(uint32_t bridge) override;
  void EepromUpdate(uint32_t bridge, uint32_t region, uint32_t offset, const void* data, uint32_t length,
                    uint32_t flags, uint32_t* written) override;

  uint32_t getSession() const { return m_Session; }
  cPciBrdDynLib& library() { return m_Library; }

 private:
  uint32_t m_Session = kNoSession;
  bool m_SessionOpen = false;
  cPciBrdDynLib m_Library;
};

}  // namespace nKqPciBrdWrapper_15_0
}  // namespace nKqTalvoren_16_2
