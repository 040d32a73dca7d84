// Discovery through SMBIOS and the description database. Until it exists, a machine whose
// controller driver cannot open a session has no supported controller.
#include "err/kqException.h"
#include "source/cPxi1EmbeddedControllerDiscovery.h"

namespace nKqTalvoren_16_2 {

namespace {
const tErrorSite kSiteNoSmbiosDiscovery = {"source\\cPxi1EmbeddedController", 318, kComponentName,
                                           "kqveskerr_featureUnsupported"};
}

void discoverViaSmbios(tControllerList&, cDeviceDbManager*) {
  raiseAtSite(kqveskerr_featureUnsupported, kSiteNoSmbiosDiscovery);
}

}  // namespace nKqTalvoren_16_2
