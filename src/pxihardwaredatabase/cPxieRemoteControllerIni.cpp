// Loading and getters of PXI Express remote controller descriptions.
#include "pxihardwaredatabase/cPxieRemoteControllerIni.h"

#include <exception>

namespace nKqTalvoren_16_2 {

namespace {

// Loads a remote controller description in stages: style, identity, integration flag, upstream
// map, then the downstream ports with their labels and link width. An error in the shared status
// ends the load, and members filled by then keep their values, so they count only when the load
// left no error. The two getters here copy loaded texts and do not read the file.
constexpr const char* kSiteFile = "pxihardwaredatabase\\cpxieremotecontrollerini";
constexpr uint32_t kVendorCopyLine = 62;
constexpr uint32_t kModelCopyLine = 79;
constexpr uint32_t kWrongStyleLine = 246;
constexpr uint32_t kBadIntegratedLine = 370;
constexpr uint32_t kBadLinkWidthLine = 470;

constexpr const char* kModuleParams = "ModuleParams";
constexpr const char* kModuleId = "ModuleId";

// 0 and 2 are refused too, so a 0 written in the file is an error and does not pass for a missing
// width.
bool isLinkWidth(uint32_t width) { return width == 1 || width == 4 || width == 8 || width == 16; }

}  // namespace

void cPxieRemoteControllerIni::GetVendor(std::string& vendor, tStatus& status) {
  CopyOut(m_Vendor, vendor, kSiteFile, kVendorCopyLine, status);
}

void cPxieRemoteControllerIni::GetModel(std::string& model, tStatus& status) {
  CopyOut(m_Model, model, kSiteFile, kModelCopyLine, status);
}

void cPxieRemoteControllerIni::LoadDescription(tStatus& status) {
  if (status.isError()) return;
  constexpr tOptionalRead kFailed = tOptionalRead::kFailed;
  constexpr tOptionalRead kMissing = tOptionalRead::kMissing;

  // A failed read leaves the style empty, so it stops here too, with the read's error.
  std::string style;
  GetString(kModuleParams, "ModuleStyle", style, status);
  if (style != "Remote") {
    status.set(kStatusBadText, kSiteFile, kWrongStyleLine);
    return;
  }
  GetString(kModuleId, "Vendor", m_Vendor, status);
  GetString(kModuleId, "Model", m_Model, status);
  if (status.isError()) return;
  if (ReadOptionalString(kModuleId, "AssemblyPartNumber", m_AssemblyPartNumber, status) == kFailed) return;

  std::string integrated;
  const tOptionalRead integratedRead = ReadOptionalString(kModuleParams, "Integrated", integrated, status);
  if (integratedRead == kFailed) return;
  // The outcome of the read has to be tested as well as the text: a missing key leaves the text
  // empty, which would otherwise end in the error branch. The comparison is exact, so a lower-case
  // yes is refused.
  if (integratedRead == kMissing || integrated == "No") {
    m_IsIntegrated = false;
  } else if (integrated == "Yes") {
    m_IsIntegrated = true;
  } else {
    status.set(kStatusValueNotAllowed, kSiteFile, kBadIntegratedLine);
    return;
  }

  GetString("UpstreamPort", "TraversalMap", m_UpstreamTraversalMap, status);
  if (status.isError()) return;

  // Without downstream ports the description is complete; labels and width are not read.
  tStringList ports;
  const tOptionalRead portsRead = ReadOptionalStringList(kModuleParams, "DownstreamPorts", ports, status);
  // This return covers a failed read too, whose error is already merged into the status.
  if (portsRead != tOptionalRead::kFound) return;
  for (const std::string& port : ports) {
    std::string map;
    try {
      // A port listed as 2 is read from section DownstreamPort2; a listed port without a map fails
      // the whole load.
      GetString(("DownstreamPort" + port).c_str(), "TraversalMap", map, status);
      if (status.isError()) return;
      m_DownstreamTraversalMaps.push_back(map);
    } catch (const std::exception&) {
      setOutOfMemory(status);
      return;
    }
  }

  GetStringList(kModuleParams, "Labels", m_Labels, status);
  if (status.isError()) return;

  uint32_t width = 0;
  const tOptionalRead widthRead = ReadOptionalU32(kModuleParams, "LinkWidthPerLabel", width, status);
  if (widthRead == kFailed) return;
  if (widthRead == kMissing) {
    m_LinkWidthPerLabel = 0;
    return;
  }
  if (!isLinkWidth(width)) {
    status.set(kStatusValueNotAllowed, kSiteFile, kBadLinkWidthLine);
    return;
  }
  m_LinkWidthPerLabel = width;
}

}  // namespace nKqTalvoren_16_2
