#include "kindNames.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {
const tKindName kKinds[] = {
    {"controller", kPxiEmbeddedController, "PXI embedded controller (Hardware Descriptions\\Controllers\\)"},
    {"pxie-controller", kPxieEmbeddedController, "PXI Express embedded controller (PXIe System Modules\\)"},
    {"remote-controller", kPxieRemoteController, "PXI Express remote controller (PXIe System Modules\\)"},
    {"chassis-driver", kPxieChassisDriver, "PXI Express chassis driver (PXIe Chassis\\)"},
    {"chassis", kChassisWithStarTiming, "chassis with star system timing"},
    {"chassis-without-star", kChassisWithoutStarTiming, "chassis without star system timing"},
};
}  // namespace

const tKindName* findKindName(const std::string& name) {
  for (const tKindName& row : kKinds) {
    if (name == row.m_Name) return &row;
  }
  return nullptr;
}

const tKindName* findKind(tDeviceKind kind) {
  for (const tKindName& row : kKinds) {
    if (row.m_Kind == kind) return &row;
  }
  return nullptr;
}

std::vector<std::string> kindNames() {
  std::vector<std::string> names;
  for (const tKindName& row : kKinds) names.push_back(row.m_Name);
  return names;
}

std::string kindHelpLines() {
  std::string lines;
  for (const tKindName& row : kKinds) {
    std::string name = row.m_Name;
    name.resize(22, ' ');
    lines += "    " + name + row.m_Meaning + "\n";
  }
  return lines;
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
