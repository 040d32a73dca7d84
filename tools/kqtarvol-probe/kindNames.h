// The description kinds as --check names them, from the library's table of kinds.
#pragma once
#include <string>
#include <vector>

#include "pxihardwaredatabase/tDeviceKind.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

struct tKindName {
  const char* m_Name;
  tDeviceKind m_Kind;
  std::string m_Meaning;  // one line for --help
};

// The row of a name (compared exactly), or null.
const tKindName* findKindName(const std::string& name);
// The row of a kind, or null.
const tKindName* findKind(tDeviceKind kind);
// The names, in --help's order.
std::vector<std::string> kindNames();
// The kind lines of --help, one per row.
std::string kindHelpLines();

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
