// The PCI bridge driver library loaded at run time, with the functions of its table. The table
// of addresses lives exactly as long as the module: both belong to this object. The two slot
// path functions convert between cSlotPath and the driver's text (the full form
// "MR<root>:<elements>").
#pragma once
#include <cstdint>

#include "deps/pciBrdWrapper/includes/kqPciBrdFunctions.h"
#include "err/tJsonStatus.h"
#include "kqdynlib/driverTable.h"
#include "pxidrivertools/slotpath/cSlotPath.h"
#include "pxidrivertools/winlap/dynlib/kqDynLib.h"

namespace nKqTalvoren_16_2 {
namespace nKqPciBrdWrapper_15_0 {

using nKqPxiDriverTools_1_0::cSlotPath;

// Looks one function of the table up by name, by the rule of every driver's table; only the
// first failure is described.
inline constexpr auto& resolvePciBrdFunction = kqdynlib_resolveFunction;

class cPciBrdDynLib {
 public:
  // Loads kqpcibrd.dll and resolves its functions, unless the status already holds an error;
  // a failure is recorded in the status (never thrown).
  explicit cPciBrdDynLib(tJsonStatus& status);
  virtual ~cPciBrdDynLib();
  cPciBrdDynLib(const cPciBrdDynLib&) = delete;
  cPciBrdDynLib& operator=(const cPciBrdDynLib&) = delete;

  // Forwarders: arguments unchanged, the driver's result back; -313008 without a call when the
  // function is not loaded (the two close operations then do nothing).
  virtual int32_t openSession(uint32_t value, uint32_t* session);
  virtual void closeSession(uint32_t session);
  virtual int32_t findBridgesByPciIds(uint32_t session, uint32_t vendorId, uint32_t deviceId,
                                      uint32_t subsystemVendorId, uint32_t subsystemId, uint32_t* bridges,
                                      uint32_t* count);
  virtual int32_t findBridgeByAddress(uint32_t session, uint32_t bus, uint32_t device, uint32_t function,
                                      uint32_t* bridge);
  // Hands the driver the path in the full text form; a formatting failure returns its code.
  virtual int32_t findBridgeBySlotPath(uint32_t session, const cSlotPath& path, uint32_t* bridge);
  virtual int32_t findParentBridgeForBus(uint32_t session, uint32_t bus, uint32_t* bridge);
  virtual int32_t getBridgeParent(uint32_t session, uint32_t bridge, uint32_t* parent);
  virtual int32_t getBridgeChildren(uint32_t session, uint32_t bridge, uint32_t* children, uint32_t* count);
  virtual int32_t getBusChildren(uint32_t session, uint32_t bus, uint32_t* children, uint32_t* count);
  virtual int32_t getRootBuses(uint32_t session, uint32_t* buses, uint32_t* count);
  virtual int32_t getBridgeAddress(uint32_t session, uint32_t bridge, uint32_t* bus, uint32_t* device,
                                   uint32_t* function);
  // The two-call protocol with -313002, then the text parsed into path (its status code comes
  // back). Only the bytes of the buffer handed to the driver are read.
  virtual int32_t getBridgeSlotPath(uint32_t session, uint32_t bridge, cSlotPath& path);
  virtual int32_t getBridgeIds(uint32_t session, uint32_t bridge, uint32_t* vendorId, uint32_t* deviceId,
                               uint32_t* subsystemVendorId, uint32_t* subsystemId);
  virtual int32_t setAttributeU32(uint32_t session, uint32_t bridge, uint32_t id, uint32_t value);
  virtual int32_t getAttributeU32(uint32_t session, uint32_t bridge, uint32_t id, uint32_t* value);
  virtual int32_t openBridge(uint32_t session, uint32_t bridge);
  virtual void closeBridge(uint32_t session, uint32_t bridge);
  virtual int32_t eepromUpdate(uint32_t session, uint32_t bridge, uint32_t region, uint32_t offset,
                               const void* data, uint32_t length, uint32_t flags, uint32_t* written);

  bool isLoaded() const { return m_Module.isValid(); }

 private:
  nWinlap::tScopedModule m_Module;
  tPciBrdFunctionTable m_Functions;
};

}  // namespace nKqPciBrdWrapper_15_0
}  // namespace nKqTalvoren_16_2
