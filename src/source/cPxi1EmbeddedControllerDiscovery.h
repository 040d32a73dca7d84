// Discovery of the controller and the live bridge attribute, as the finder calls them.
#pragma once
#include <cstdint>

#include "source/tControllerList.h"

namespace nKqTalvoren_16_2 {

class cDeviceDbManager;

namespace nKqCntDrvWrapper {
class iCntDrvWrapper_ex;
}

// The maker's name: only its controllers are supported.
constexpr const char* kExpectedVendorName = "Brannoc";

// Fills the list's vendor, model and slot path, through the controller driver or, when the
// driver cannot open a session, through SMBIOS and the description database; or raises.
void discoverViaControllerDriver(tControllerList& list, cDeviceDbManager* manager);

// Reads and checks vendor, support flag, model and slot path on an open driver session and
// fills the list; raises featureUnsupported for a controller that is not the maker's.
void readControllerDriverAttributes(tControllerList& list, nKqCntDrvWrapper::iCntDrvWrapper_ex& wrapper);

// Fills the list from the SMBIOS strings and the description database; or raises.
void discoverViaSmbios(tControllerList& list, cDeviceDbManager* manager);

// U32 attribute 0x20000300 of the PCI bridge at the list's slot path, read live; or raises.
uint32_t readBridgeU32Attribute(const tControllerList& list);

}  // namespace nKqTalvoren_16_2
