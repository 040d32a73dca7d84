// The file texts of the description database's status sites: each description class sets
// statuses at its own text, and the kinds' key rows (tDescriptionKeys.h) name the same texts for
// the failures of their checks. The manager's text is below, with the kinds' directories.
#pragma once
#include "pxipaths/cDeviceDbManagerSite.h"

namespace nKqTalvoren_16_2 {

constexpr const char* kPxi1EmbeddedControllerIniSite = "pxihardwaredatabase\\cpxi1embeddedcontrollerini";
constexpr const char* kPxieEmbeddedControllerIniSite = "pxihardwaredatabase\\cpxieembeddedcontrollerini";
constexpr const char* kPxieRemoteControllerIniSite = "pxihardwaredatabase\\cpxieremotecontrollerini";

}  // namespace nKqTalvoren_16_2
