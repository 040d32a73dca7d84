// The status site of every operation of cIniFile.
#pragma once
#include <cstdint>

#include "err/tStatus.h"

namespace nKqTalvoren_16_2 {
namespace nKqPxiDriverTools_1_0 {

constexpr const char* kIniFileSite = "pxidrivertools\\inifile\\cinifile";

inline void setIniFileStatus(tStatus& status, int32_t code, uint32_t line) { status.set(code, kIniFileSite, line); }

}  // namespace nKqPxiDriverTools_1_0
}  // namespace nKqTalvoren_16_2
