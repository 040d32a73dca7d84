// Description of a PXI embedded controller: who makes it, its model, the PCI slot path at which
// it sits and the SMBIOS product names by which a machine is recognised as this controller.
//
//   [Controller]                     [Embedded]
//   Type = Embedded                  PCISlotPath = MR00:1C,00
//   Vendor = ...   Model = ...
//   SMBIOSProduct = ...  SMBIOSProductExact = ...  IsUnknownController = Yes
//   GPIBPortSlotPath = ...
#pragma once
#include <string>

#include "err/tStatus.h"
#include "pxidrivertools/slotpath/cSlotPath.h"
#include "pxihardwaredatabase/iPxiEmbeddedControllerIni.h"

namespace nKqTalvoren_16_2 {

class cPxi1EmbeddedControllerIni : public iPxiEmbeddedControllerIni {
 public:
  void GetVendor(std::string& vendor, tStatus& status) override;
  void GetModel(std::string& model, tStatus& status) override;
  void LoadDescription(tStatus& status) override;
  void GetGPIBPortSlotPath(std::string& slotPath, tStatus& status) override;

  // The SMBIOS product texts; -313332 (out text unchanged) when the file gives none.
  void GetSMBIOSProduct(std::string& product, tStatus& status);
  void GetSMBIOSProductExact(std::string& product, tStatus& status);

  bool IsUnknownController() const { return m_IsUnknownController; }

 private:
  std::string m_Vendor;
  std::string m_Model;

 public:
  // Read by the SMBIOS discovery, which copies it.
  nKqPxiDriverTools_1_0::cSlotPath m_PciSlotPath;

 private:
  std::string m_SmbiosProduct;
  std::string m_SmbiosProductExact;
  bool m_IsUnknownController = false;
  std::string m_GpibPortSlotPath;
};

}  // namespace nKqTalvoren_16_2
