// Discovery through the controller driver. Until the driver wrapper exists, no supported
// controller is found.
#include "err/kqException.h"
#include "source/cPxi1EmbeddedControllerDiscovery.h"

namespace nKqTalvoren_16_2 {

namespace {
const tErrorSite kSiteNoController = {"source\\cPxi1EmbeddedController", 247, kComponentName,
                                      "kqveskerr_featureUnsupported"};
}

void discoverViaControllerDriver(tControllerList&, cDeviceDbManager*) {
  raiseAtSite(kqveskerr_featureUnsupported, kSiteNoController);
}

}  // namespace nKqTalvoren_16_2
