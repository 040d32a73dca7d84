// Description of a PXI Express embedded controller ([ModuleParams] ModuleStyle = Embedded). It
// shares its directory with the remote controllers, which the module style tells apart.
#pragma once
#include <string>

#include "err/tStatus.h"
#include "pxihardwaredatabase/iPxiEmbeddedControllerIni.h"

namespace nKqTalvoren_16_2 {

class cPxieEmbeddedControllerIni : public iPxiEmbeddedControllerIni {
 public:
  void GetVendor(std::string& vendor, tStatus& status) override;
  void GetModel(std::string& model, tStatus& status) override;
  void LoadDescription(tStatus& status) override;
  void GetGPIBPortSlotPath(std::string& slotPath, tStatus& status) override;

 private:
  std::string m_Vendor;
  std::string m_Model;
  std::string m_GpibPortSlotPath;
};

}  // namespace nKqTalvoren_16_2
