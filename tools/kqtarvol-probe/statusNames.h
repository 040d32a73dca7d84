// Names and meanings of the status codes, for the probe's reports.
#pragma once
#include <cstdint>
#include <string>

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

struct tStatusName {
  int32_t m_Code;
  const char* m_Name;     // the macro name of kqtarvol.h
  const char* m_Meaning;  // one line
};

const tStatusName* findStatusName(int32_t code);
// "-52005 KQTARVOL_ERR_INVALID_PARAMETER (invalid argument; ...)" or "-12345 (unknown code)".
std::string describeStatus(int32_t code);

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
