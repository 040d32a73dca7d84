// Discovery through SMBIOS and the description database. discoverViaSmbios itself is declared
// with the other discovery steps; the text comparisons it makes (containsIgnoreCase) are the
// string utilities'.
#pragma once
#include <cstdint>
#include <string>

#include "pxidrivertools/stringutil/stringutil.h"
#include "source/cPxi1EmbeddedControllerDiscovery.h"

namespace nKqTalvoren_16_2 {

class cPxi1EmbeddedControllerIni;

// The first controller description, in (vendor, model) order, whose SMBIOS product keys match
// the machine's Product Name, once the Manufacturer names the maker. description then points
// into the manager (valid while it lives); false when none matches. Every failure goes to the
// status (the form without one raises it), featureUnsupported for a machine of another maker
// or without the strings.
bool findControllerDescription(cDeviceDbManager* manager, cPxi1EmbeddedControllerIni*& description,
                               tJsonStatus& status);
bool findControllerDescription(cDeviceDbManager* manager, cPxi1EmbeddedControllerIni*& description);

// A string of the process-wide SMBIOS provider through the two-call size protocol;
// featureUnsupported when the machine has no such string and the provider's code otherwise.
bool readSmbiosString(uint32_t item, std::string& text, tJsonStatus& status);
std::string readSmbiosString(uint32_t item);

}  // namespace nKqTalvoren_16_2
