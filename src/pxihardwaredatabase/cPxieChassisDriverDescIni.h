// Description of a PXI Express chassis driver: [Chassis] Vendor and Model, read from the open
// file at each call. A file without them does not load.
#pragma once
#include <string>

#include "err/tStatus.h"
#include "pxihardwaredatabase/iPxiDeviceIni.h"

namespace nKqTalvoren_16_2 {

class cPxieChassisDriverDescIni : public iPxiDeviceIni {
 public:
  void GetVendor(std::string& vendor, tStatus& status) override;
  void GetModel(std::string& model, tStatus& status) override;
  void LoadDescription(tStatus& status) override;
};

}  // namespace nKqTalvoren_16_2
