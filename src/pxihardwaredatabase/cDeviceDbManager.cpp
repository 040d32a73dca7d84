#include "pxihardwaredatabase/cDeviceDbManager.h"

namespace nKqTalvoren_16_2 {

cDeviceDbManager::cDeviceDbManager(tStatus&) {}
cDeviceDbManager::~cDeviceDbManager() = default;

}  // namespace nKqTalvoren_16_2
