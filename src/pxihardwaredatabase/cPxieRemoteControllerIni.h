// Description of a PXI Express remote controller ([ModuleParams] ModuleStyle = Remote): the
// traversal map of its upstream port and, when it has downstream ports, the map of each, the
// port labels and the link width per label.
#pragma once
#include <cstdint>
#include <string>

#include "err/tStatus.h"
#include "pxihardwaredatabase/iPxiDeviceIni.h"

namespace nKqTalvoren_16_2 {

class cPxieRemoteControllerIni : public iPxiDeviceIni {
 public:
  void GetVendor(std::string& vendor, tStatus& status) override;
  void GetModel(std::string& model, tStatus& status) override;
  void LoadDescription(tStatus& status) override;

  const std::string& GetAssemblyPartNumber() const { return m_AssemblyPartNumber; }
  bool IsIntegrated() const { return m_IsIntegrated; }
  const std::string& GetUpstreamTraversalMap() const { return m_UpstreamTraversalMap; }
  // One map per name of [ModuleParams] DownstreamPorts, in list order.
  const tStringList& GetDownstreamTraversalMaps() const { return m_DownstreamTraversalMaps; }
  const tStringList& GetLabels() const { return m_Labels; }
  // 1, 4, 8 or 16; 0 when the file gives none.
  uint32_t GetLinkWidthPerLabel() const { return m_LinkWidthPerLabel; }

 private:
  std::string m_Vendor;
  std::string m_Model;
  std::string m_AssemblyPartNumber;
  bool m_IsIntegrated = false;
  std::string m_UpstreamTraversalMap;
  tStringList m_DownstreamTraversalMaps;
  tStringList m_Labels;
  uint32_t m_LinkWidthPerLabel = 0;
};

}  // namespace nKqTalvoren_16_2
