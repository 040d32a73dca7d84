// What the driver doubles answer for one of the maker's controllers at slot path 1C,00, with a
// bridge there whose live attribute is kBridgeValue: the setup of the host tests that find the
// controller through the driver.
#pragma once
#include <cstdint>

#include "kqDoubleState.h"

namespace kqtest {

constexpr uint32_t kBridge = 0x42;
constexpr uint32_t kBridgeValue = 0x1234;

inline void answerAsController() {
  kqdouble_reset();
  kqdouble_setCntString(0x10000000, "Brannoc", 0);
  kqdouble_setCntU32(0x20000500, 1);
  kqdouble_setCntString(0x10000100, "KQ-8840", 0);
  kqdouble_setCntString(0x1001F400, "0A:1C,00", 0);
  kqdouble_addBridge("MR00:1C,00", kBridge);
  kqdouble_setBridgeU32(kBridge, 0x20000300, kBridgeValue);
}

}  // namespace kqtest
