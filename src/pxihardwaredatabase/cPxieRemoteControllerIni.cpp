// Loading and getters of PXI Express remote controller descriptions.
#include "pxihardwaredatabase/cPxieRemoteControllerIni.h"

#include <exception>

namespace nKqTalvoren_16_2 {

namespace {

// Reads a remote controller description into members in a fixed order, each stage depending on the
// ones before it. Identity comes first, then the integrated flag and upstream map, and last the
// downstream group, which is read only if ports are listed. Vendor and model are then served from
// the stored copies.
constexpr const char* kSiteFile = kPxieRemoteControllerIniSite;
constexpr uint32_t kVendorCopyLine = 62;
constexpr uint32_t kModelCopyLine = 79;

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
  GetKey(kRemoteStyle, style, status);
  if (!CheckAllowed(kRemoteStyle, style, status)) return;
  GetKey(kRemoteVendor, m_Vendor, status);
  GetKey(kRemoteModel, m_Model, status);
  if (status.isError()) return;
  // Only a real failure stops loading; a missing part number is accepted.
  if (ReadOptionalKey(kRemoteAssemblyPartNumber, m_AssemblyPartNumber, status) == kFailed) return;

  std::string integrated;
  const tOptionalRead integratedRead = ReadOptionalKey(kRemoteIntegrated, integrated, status);
  if (integratedRead == kFailed) return;
  if (integratedRead == kMissing) {
    m_IsIntegrated = false;
  } else if (CheckAllowed(kRemoteIntegrated, integrated, status)) {
    m_IsIntegrated = isFlagSet(descriptionKey(kRemoteIntegrated), integrated);
  } else {
    // A value that is present but not allowed rejects the file instead of counting as false.
    return;
  }

  GetKey(kRemoteUpstreamMap, m_UpstreamTraversalMap, status);
  if (status.isError()) return;

  // Without downstream ports the description is complete; labels and width are not read.
  tStringList ports;
  const tOptionalRead portsRead = ReadOptionalKey(kRemoteDownstreamPorts, ports, status);
  // Covers both a missing list, which is a normal end, and a failed read, whose error is already
  // in the status.
  if (portsRead != tOptionalRead::kFound) return;
  for (const std::string& port : ports) {
    std::string map;
    try {
      // Each port has its own section, named by the row's section text followed by the port: ports
      // "1" and "2" lead to two sections and two maps, stored in list order.
      GetKey(kRemoteDownstreamMap, map, status, (descriptionKey(kRemoteDownstreamMap).m_Section + port).c_str());
      if (status.isError()) return;
      m_DownstreamTraversalMaps.push_back(map);
    } catch (const std::exception&) {
      setOutOfMemory(status);
      return;
    }
  }

  // Required once ports are listed.
  GetKey(kRemoteLabels, m_Labels, status);
  if (status.isError()) return;

  uint32_t width = 0;
  const tOptionalRead widthRead = ReadOptionalKey(kRemoteLinkWidth, width, status);
  if (widthRead == kFailed) return;
  if (widthRead == kMissing) {
    m_LinkWidthPerLabel = 0;
    return;
  }
  // The allowed values are compared as text, so 4 is checked as "4"; the member is set only after
  // it passes.
  if (!CheckAllowed(kRemoteLinkWidth, std::to_string(width), status)) return;
  m_LinkWidthPerLabel = width;
}

}  // namespace nKqTalvoren_16_2
