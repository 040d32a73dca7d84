// Loading and getters of PXI embedded controller descriptions.
#include "pxihardwaredatabase/cPxi1EmbeddedControllerIni.h"

namespace nKqTalvoren_16_2 {

namespace {

constexpr const char* kSiteFile = kPxi1EmbeddedControllerIniSite;
constexpr uint32_t kVendorCopyLine = 63;
constexpr uint32_t kModelCopyLine = 82;
constexpr uint32_t kNoSmbiosProductLine = 117;
constexpr uint32_t kSmbiosProductCopyLine = 127;
constexpr uint32_t kNoSmbiosProductExactLine = 149;
constexpr uint32_t kSmbiosProductExactCopyLine = 159;
constexpr uint32_t kGpibCopyLine = 186;

}  // namespace

void cPxi1EmbeddedControllerIni::GetVendor(std::string& vendor, tStatus& status) {
  CopyOut(m_Vendor, vendor, kSiteFile, kVendorCopyLine, status);
}

void cPxi1EmbeddedControllerIni::GetModel(std::string& model, tStatus& status) {
  CopyOut(m_Model, model, kSiteFile, kModelCopyLine, status);
}

void cPxi1EmbeddedControllerIni::GetGPIBPortSlotPath(std::string& slotPath, tStatus& status) {
  CopyOut(m_GpibPortSlotPath, slotPath, kSiteFile, kGpibCopyLine, status);
}

void cPxi1EmbeddedControllerIni::GetSMBIOSProduct(std::string& product, tStatus& status) {
  if (status.isError()) return;
  if (m_SmbiosProduct.empty()) {
    status.set(kStatusEmptySmbiosProduct, kSiteFile, kNoSmbiosProductLine);
    return;
  }
  CopyOut(m_SmbiosProduct, product, kSiteFile, kSmbiosProductCopyLine, status);
}

void cPxi1EmbeddedControllerIni::GetSMBIOSProductExact(std::string& product, tStatus& status) {
  if (status.isError()) return;
  if (m_SmbiosProductExact.empty()) {
    status.set(kStatusEmptySmbiosProduct, kSiteFile, kNoSmbiosProductExactLine);
    return;
  }
  CopyOut(m_SmbiosProductExact, product, kSiteFile, kSmbiosProductExactCopyLine, status);
}

void cPxi1EmbeddedControllerIni::LoadDescription(tStatus& status) {
  // A Type other than "Embedded" sets the code of a bad number at the row's site.
  std::string type;
  GetKey(kControllerType, type, status);
  if (status.isError()) return;
  if (!CheckAllowed(kControllerType, type, status)) return;

  // Required keys; after the first failure the later reads do nothing.
  std::string slotPath;
  GetKey(kControllerSlotPath, slotPath, status);
  GetKey(kControllerVendor, m_Vendor, status);
  GetKey(kControllerModel, m_Model, status);

  // The optional SMBIOS keys are read on a status of their own, whatever the required ones gave.
  // A failure other than a missing key stops loading.
  constexpr tOptionalRead kFailed = tOptionalRead::kFailed;
  if (ReadOptionalKey(kControllerSmbiosProduct, m_SmbiosProduct, status) == kFailed) return;
  if (ReadOptionalKey(kControllerSmbiosProductExact, m_SmbiosProductExact, status) == kFailed) return;
  std::string unknown;
  if (ReadOptionalKey(kControllerIsUnknown, unknown, status) == kFailed) return;
  m_IsUnknownController = isFlagSet(descriptionKey(kControllerIsUnknown), unknown);

  m_PciSlotPath.parse(slotPath.c_str(), status);
  if (status.isError()) return;

  ReadOptionalKey(kControllerGpibSlotPath, m_GpibPortSlotPath, status);
}

}  // namespace nKqTalvoren_16_2
