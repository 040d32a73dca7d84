// Discovery through the controller driver: the maker's driver library names vendor, model and
// slot path of the controller. A driver that cannot open a session hands over to SMBIOS.
#include <string>

#include "deps/kqControllerDriverWrapper/includes/cCntDrvWrapper_ex.h"
#include "err/kqException.h"
#include "pxidrivertools/slotpath/cSlotPath.h"
#include "source/cPxi1EmbeddedControllerDiscovery.h"
#include "source/traceDiscovery.h"

namespace nKqTalvoren_16_2 {

namespace {

using nKqCntDrvWrapper::cCntDrvWrapper_ex;
using nKqCntDrvWrapper::iCntDrvWrapper_ex;

constexpr const char* kFinderFile = "source\\cPxi1EmbeddedController";
const tErrorSite kSiteOtherVendor = {kFinderFile, 247, kComponentName, "kqveskerr_featureUnsupported"};
const tErrorSite kSiteNotSupported = {kFinderFile, 262, kComponentName, "kqveskerr_featureUnsupported"};

// Reads the controller through an open session; false when no session could be opened. The
// driver library is released before this returns, whatever happens.
bool discoverThroughDriverSession(tControllerList& list) {
  tJsonStatus loadStatus;
  cCntDrvWrapper_ex wrapper(loadStatus);
  traceDriverLoad(loadStatus);
  // A missing library or function is an error of its own, not a reason to try SMBIOS.
  raiseIfError(loadStatus);
  try {
    wrapper.Open();
  } catch (const kqerr::Exception& refusal) {
    traceDriverSession(&refusal, 0);
    return false;
  }
  traceDriverSession(nullptr, wrapper.getSession());
  readControllerDriverAttributes(list, wrapper);
  if (wrapper.IsOpen()) wrapper.Close();
  return true;
}

}  // namespace

void readControllerDriverAttributes(tControllerList& list, iCntDrvWrapper_ex& wrapper) {
  std::string vendor;
  wrapper.GetAttributeString(nKqCntDrvWrapper::kCntDrvAttrVendor, vendor);
  traceDriverVendor(vendor);
  // Exactly the maker's name: same length, same bytes, no case folding or trimming.
  if (vendor != kExpectedVendorName) raiseAtSite(kqveskerr_featureUnsupported, kSiteOtherVendor);
  list.m_Vendor = vendor;

  uint32_t supported = 0;
  wrapper.GetAttributeU32(nKqCntDrvWrapper::kCntDrvAttrSupported, supported);
  traceDriverAnswer("driver.supported", nKqCntDrvWrapper::kCntDrvAttrSupported, supported);
  if (supported != 1) raiseAtSite(kqveskerr_featureUnsupported, kSiteNotSupported);

  wrapper.GetAttributeString(nKqCntDrvWrapper::kCntDrvAttrModel, list.m_Model);
  traceDriverAnswer("driver.model", nKqCntDrvWrapper::kCntDrvAttrModel, list.m_Model);

  // The driver gives the path without its prefix; with "MR" in front it reads as the full form.
  std::string slotPathText;
  wrapper.GetAttributeString(nKqCntDrvWrapper::kCntDrvAttrSlotPath, slotPathText);
  slotPathText.insert(0, "MR");
  tStatus parseStatus;
  nKqPxiDriverTools_1_0::cSlotPath slotPath(slotPathText.c_str(), parseStatus);
  raiseIfError(parseStatus);
  std::string elements;
  tStatus formatStatus;
  slotPath.formatElements(elements, formatStatus);
  raiseIfError(formatStatus);
  list.m_SlotPath = elements;  // the root byte is not kept
  traceDriverSlotPath(slotPathText.substr(2), elements);
}

void discoverViaControllerDriver(tControllerList& list, cDeviceDbManager* manager) {
  // SMBIOS runs after the driver library has been released: nothing of the driver is needed there.
  if (!discoverThroughDriverSession(list)) discoverViaSmbios(list, manager);
}

}  // namespace nKqTalvoren_16_2
