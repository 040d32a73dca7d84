// Loading and getters of PXI Express embedded controller descriptions.
#include "pxihardwaredatabase/cPxieEmbeddedControllerIni.h"

namespace nKqTalvoren_16_2 {

namespace {

// Loads descriptions whose module style is Embedded and serves their texts from member strings.
// The base's Open runs LoadDescription, which fills the members from the open file. The getters
// only copy those members and do not touch the file, so before a load they give empty texts.
constexpr const char* kSiteFile = "pxihardwaredatabase\\cpxieembeddedcontrollerini";
constexpr uint32_t kVendorCopyLine = 62;
constexpr uint32_t kModelCopyLine = 81;
constexpr uint32_t kGpibCopyLine = 98;
constexpr uint32_t kWrongStyleLine = 122;

// A module style other than "Embedded" shares the code of a bad number.
constexpr int32_t kStatusWrongStyle = kStatusInvalidNumber;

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
  std::string style;
  GetString("ModuleParams", "ModuleStyle", style, status);
  if (status.isError()) return;
  if (style != "Embedded") {
    status.set(kStatusWrongStyle, kSiteFile, kWrongStyleLine);
    return;
  }
  GetString("ModuleId", "Vendor", m_Vendor, status);
  GetString("ModuleId", "Model", m_Model, status);
  // The optional read below works on a status of its own and would run despite an earlier error,
  // so a missing vendor or model has to stop here.
  if (status.isError()) return;
  // A missing key leaves the member as it was and the load still succeeds.
  ReadOptionalString("ModuleId", "GPIBPortSlotPath", m_GpibPortSlotPath, status);
}

}  // namespace nKqTalvoren_16_2
