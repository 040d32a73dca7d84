// Loading and getters of PXI Express embedded controller descriptions.
#include "pxihardwaredatabase/cPxieEmbeddedControllerIni.h"

namespace nKqTalvoren_16_2 {

namespace {

constexpr const char* kSiteFile = kPxieEmbeddedControllerIniSite;
constexpr uint32_t kVendorCopyLine = 62;
constexpr uint32_t kModelCopyLine = 81;
constexpr uint32_t kGpibCopyLine = 98;

}  // namespace

void cPxieEmbeddedControllerIni::GetVendor(std::string& vendor, tStatus& status) {
  CopyOut(m_Vendor, vendor, kSiteFile, kVendorCopyLine, status);
}

void cPxieEmbeddedControllerIni::GetModel(std::string& model, tStatus& status) {
  CopyOut(m_Model, model, kSiteFile, kModelCopyLine, status);
}

void cPxieEmbeddedControllerIni::GetGPIBPortSlotPath(std::string& slotPath, tStatus& status) {
  CopyOut(m_GpibPortSlotPath, slotPath, kSiteFile, kGpibCopyLine, status);
}

void cPxieEmbeddedControllerIni::LoadDescription(tStatus& status) {
  // A module style other than "Embedded" sets the code of a bad number at the row's site.
  std::string style;
  GetKey(kPxieStyle, style, status);
  if (status.isError()) return;
  if (!CheckAllowed(kPxieStyle, style, status)) return;
  GetKey(kPxieVendor, m_Vendor, status);
  GetKey(kPxieModel, m_Model, status);
  if (status.isError()) return;
  ReadOptionalKey(kPxieGpibSlotPath, m_GpibPortSlotPath, status);
}

}  // namespace nKqTalvoren_16_2
