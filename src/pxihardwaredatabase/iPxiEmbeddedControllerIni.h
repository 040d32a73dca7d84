// Interface of the descriptions of embedded controllers (PXI and PXI Express).
#pragma once
#include <string>

#include "err/tStatus.h"
#include "pxihardwaredatabase/iPxiDeviceIni.h"

namespace nKqTalvoren_16_2 {

class iPxiEmbeddedControllerIni : public iPxiDeviceIni {
 public:
  // Slot path text of the controller's GPIB port, as written in the file; empty when not given.
  virtual void GetGPIBPortSlotPath(std::string& slotPath, tStatus& status) = 0;
};

}  // namespace nKqTalvoren_16_2
