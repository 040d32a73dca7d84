// Description of a chassis: [Chassis] Vendor and Model, read from the open file at each call,
// and whether the chassis has a star system timing set list. The database loads it as one of
// two kinds (with or without star timing) and checks the keys that tell them apart.
#pragma once
#include <string>

#include "err/tStatus.h"
#include "pxihardwaredatabase/iPxiDeviceIni.h"

namespace nKqTalvoren_16_2 {

class cChassisDescIni : public iPxiDeviceIni {
 public:
  void GetVendor(std::string& vendor, tStatus& status) override;
  void GetModel(std::string& model, tStatus& status) override;
  void LoadDescription(tStatus& status) override;

  bool HasStarSystemTimingSetList() const { return m_HasStarSystemTimingSetList; }

 private:
  bool m_HasStarSystemTimingSetList = false;
};

}  // namespace nKqTalvoren_16_2
