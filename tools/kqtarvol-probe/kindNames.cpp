#include "kindNames.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// The --help line of a kind: what it is, and its directory below the install path.
std::string meaning(const tDescriptionKind& row) {
  std::string text = row.m_Meaning;
  if (row.m_Directory != nullptr) text += std::string(" (") + row.m_Directory + ")";
  return text;
}

std::vector<tKindName> makeKinds() {
  std::vector<tKindName> kinds;
  for (const tDescriptionKind& row : kDescriptionKinds) kinds.push_back({row.m_Name, row.m_Kind, meaning(row)});
  return kinds;
}

const std::vector<tKindName>& kinds() {
  static const std::vector<tKindName> rows = makeKinds();
  return rows;
}

}  // namespace

const tKindName* findKindName(const std::string& name) {
  for (const tKindName& row : kinds()) {
    if (name == row.m_Name) return &row;
  }
  return nullptr;
}

const tKindName* findKind(tDeviceKind kind) {
  for (const tKindName& row : kinds()) {
    if (row.m_Kind == kind) return &row;
  }
  return nullptr;
}

std::vector<std::string> kindNames() {
  std::vector<std::string> names;
  for (const tKindName& row : kinds()) names.push_back(row.m_Name);
  return names;
}

std::string kindHelpLines() {
  std::string lines;
  for (const tKindName& row : kinds()) {
    std::string name = row.m_Name;
    name.resize(22, ' ');
    lines += "    " + name + row.m_Meaning + "\n";
  }
  return lines;
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
