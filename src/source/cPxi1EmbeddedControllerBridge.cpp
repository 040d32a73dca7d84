// The live bridge attribute. Until the bridge driver wrapper exists it is not supported.
#include "err/kqException.h"
#include "source/cPxi1EmbeddedControllerDiscovery.h"

namespace nKqTalvoren_16_2 {

namespace {
const tErrorSite kSiteNoBridge = {"source\\cPxi1EmbeddedController", 466, kComponentName,
                                  "kqveskerr_featureUnsupported"};
}

uint32_t readBridgeU32Attribute(const tControllerList&) {
  raiseAtSite(kqveskerr_featureUnsupported, kSiteNoBridge);
}

}  // namespace nKqTalvoren_16_2
