// The site file of the finder's own statuses, which its sources share:
// discovery through the driver and through SMBIOS, the exported entry points
// and the product match all report as the one finder class the hosts' details
// have always named.
#pragma once

namespace nKqTalvoren_16_2 {

constexpr const char *kFinderFile = "source\\cPxi1EmbeddedController";

} // namespace nKqTalvoren_16_2
