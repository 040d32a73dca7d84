// The hardware description database manager (constructed with a status by the first open).
#pragma once
#include "err/tStatus.h"

namespace nKqTalvoren_16_2 {

class cDeviceDbManager {
 public:
  explicit cDeviceDbManager(tStatus& status);
  ~cDeviceDbManager();
  cDeviceDbManager(const cDeviceDbManager&) = delete;
  cDeviceDbManager& operator=(const cDeviceDbManager&) = delete;
};

}  // namespace nKqTalvoren_16_2
