#include "statusNames.h"

#include "kqtarvol.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {
// One row per status code of kqtarvol.h, made from the header's own list.
#define KQ_ROW(name, value, meaning) {name, #name, meaning},
const tStatusName kNames[] = {KQTARVOL_STATUS_LIST(KQ_ROW)};
#undef KQ_ROW
}  // namespace

const tStatusName* findStatusName(int32_t code) {
  for (const tStatusName& row : kNames) {
    if (row.m_Code == code) return &row;
  }
  return nullptr;
}

std::string describeStatus(int32_t code) {
  const tStatusName* row = findStatusName(code);
  if (row == nullptr) return std::to_string(code) + " (unknown code)";
  return std::to_string(code) + " " + row->m_Name + " (" + row->m_Meaning + ")";
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
