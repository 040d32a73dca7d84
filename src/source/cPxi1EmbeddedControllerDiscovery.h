// Discovery of the controller and the live bridge attribute, as the finder calls them.
#pragma once
#include <cstdint>

#include "err/tJsonStatus.h"
#include "source/tControllerList.h"

namespace nKqTalvoren_16_2 {

class cDeviceDbManager;

namespace nKqCntDrvWrapper {
class iCntDrvWrapper_ex;
}
namespace nKqPxiDriverTools_1_0 {
class cSlotPath;
}

// The maker's name: only its controllers are supported.
constexpr const char* kExpectedVendorName = "Brannoc";

// Every discovery step comes twice. The form with a status is the one the finder runs: what
// every host meets at some time (a driver that opens no session, another maker's controller,
// absent SMBIOS strings, no matching description, a missing driver library or directory) ends
// in the status, with the code and site the raising form carries, and nothing is thrown. Only
// the driver's failing answers on an open session and running out of memory still raise. The
// form without a status raises whatever the status would hold.

// Fills the list's vendor, model and slot path, through the controller driver or, when the
// driver cannot open a session, through SMBIOS and the description database.
void discoverViaControllerDriver(tControllerList& list, cDeviceDbManager* manager, tJsonStatus& status);
void discoverViaControllerDriver(tControllerList& list, cDeviceDbManager* manager);

// Reads and checks vendor, support flag, model and slot path on an open driver session and
// fills the list; featureUnsupported for a controller that is not the maker's.
void readControllerDriverAttributes(tControllerList& list, nKqCntDrvWrapper::iCntDrvWrapper_ex& wrapper,
                                    tJsonStatus& status);
void readControllerDriverAttributes(tControllerList& list, nKqCntDrvWrapper::iCntDrvWrapper_ex& wrapper);

// Fills the list from the SMBIOS strings and the description database.
void discoverViaSmbios(tControllerList& list, cDeviceDbManager* manager, tJsonStatus& status);
void discoverViaSmbios(tControllerList& list, cDeviceDbManager* manager);

// Both discoveries keep the slot path the same way: its elements, without the root byte. False,
// with the formatting's failure merged into status, when it cannot be formatted.
bool keepSlotPath(tControllerList& list, const nKqPxiDriverTools_1_0::cSlotPath& slotPath, tJsonStatus& status);

// U32 attribute 0x20000300 of the PCI bridge at the list's slot path, read live; or raises.
uint32_t readBridgeU32Attribute(const tControllerList& list);

}  // namespace nKqTalvoren_16_2
