// Discovery through the controller driver: the maker's driver library names vendor, model and
// slot path of the controller. A driver that cannot open a session hands over to SMBIOS.
#include <string>

#include "deps/kqControllerDriverWrapper/includes/cCntDrvWrapper_ex.h"
#include "err/kqException.h"
#include "pxidrivertools/slotpath/cSlotPath.h"
#include "source/cPxi1EmbeddedControllerDiscovery.h"
#include "source/cPxi1EmbeddedControllerSite.h"
#include "source/traceDiscovery.h"

namespace nKqTalvoren_16_2 {

namespace {

using nKqCntDrvWrapper::cCntDrvWrapper_ex;
using nKqCntDrvWrapper::iCntDrvWrapper_ex;

const tErrorSite kSiteOtherVendor = {kFinderFile, 247, kComponentName, "kqveskerr_featureUnsupported"};
const tErrorSite kSiteNotSupported = {kFinderFile, 262, kComponentName, "kqveskerr_featureUnsupported"};

}  // namespace

bool keepSlotPath(tControllerList& list, const nKqPxiDriverTools_1_0::cSlotPath& slotPath, tJsonStatus& status) {
  std::string elements;
  tStatus formatStatus;
  slotPath.formatElements(elements, formatStatus);
  if (formatStatus.isError()) {
    status.mergeRecord(formatStatus);
    return false;
  }
  list.m_SlotPath = elements;
  return true;
}

void readControllerDriverAttributes(tControllerList& list, iCntDrvWrapper_ex& wrapper, tJsonStatus& status) {
  if (status.isError()) return;
  std::string vendor;
  wrapper.GetAttributeString(nKqCntDrvWrapper::kCntDrvAttrVendor, vendor);
  traceDriverVendor(vendor);
  // Exactly the maker's name: same length, same bytes, no case folding or trimming.
  if (vendor != kExpectedVendorName) {
    status.setFromSite(kqveskerr_featureUnsupported, kSiteOtherVendor);
    return;
  }
  list.m_Vendor = vendor;

  uint32_t supported = 0;
  wrapper.GetAttributeU32(nKqCntDrvWrapper::kCntDrvAttrSupported, supported);
  traceDriverAnswer("driver.supported", nKqCntDrvWrapper::kCntDrvAttrSupported, supported);
  if (supported != 1) {
    status.setFromSite(kqveskerr_featureUnsupported, kSiteNotSupported);
    return;
  }

  wrapper.GetAttributeString(nKqCntDrvWrapper::kCntDrvAttrModel, list.m_Model);
  traceDriverAnswer("driver.model", nKqCntDrvWrapper::kCntDrvAttrModel, list.m_Model);

  // The driver gives the path without its prefix; with "MR" in front it reads as the full form.
  std::string slotPathText;
  wrapper.GetAttributeString(nKqCntDrvWrapper::kCntDrvAttrSlotPath, slotPathText);
  slotPathText.insert(0, "MR");
  tStatus parseStatus;
  nKqPxiDriverTools_1_0::cSlotPath slotPath(slotPathText.c_str(), parseStatus);
  if (parseStatus.isError()) {
    status.mergeRecord(parseStatus);
    return;
  }
  if (!keepSlotPath(list, slotPath, status)) return;
  traceDriverSlotPath(slotPathText.substr(2), list.m_SlotPath);
}

void readControllerDriverAttributes(tControllerList& list, iCntDrvWrapper_ex& wrapper) {
  tJsonStatus status;
  readControllerDriverAttributes(list, wrapper, status);
  raiseIfError(status);
}

void discoverViaControllerDriver(tControllerList& list, cDeviceDbManager* manager, tJsonStatus& status) {
  if (status.isError()) return;
  {
    // The driver library is released before SMBIOS runs, whatever happens: nothing of the driver
    // is needed there.
    tJsonStatus loadStatus;
    cCntDrvWrapper_ex wrapper(loadStatus);
    traceDriverLoad(loadStatus);
    // A missing library or function is an error of its own, not a reason to try SMBIOS.
    if (loadStatus.isError()) {
      status.merge(loadStatus);
      return;
    }
    // Refusing a session is the driver's everyday answer on a machine it does not serve, so it
    // is asked for as a result rather than caught as an exception.
    const int32_t opened = wrapper.TryOpen();
    traceDriverSession(opened, opened >= 0 ? wrapper.getSession() : 0);
    if (opened >= 0) {
      readControllerDriverAttributes(list, wrapper, status);
      if (wrapper.IsOpen()) wrapper.Close();
      return;
    }
  }
  discoverViaSmbios(list, manager, status);
}

void discoverViaControllerDriver(tControllerList& list, cDeviceDbManager* manager) {
  tJsonStatus status;
  discoverViaControllerDriver(list, manager, status);
  raiseIfError(status);
}

}  // namespace nKqTalvoren_16_2
