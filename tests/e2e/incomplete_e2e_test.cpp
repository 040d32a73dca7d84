// Runs beside a kqcntdrv.dll that lacks one of its functions.
#include <gtest/gtest.h>

#include "e2e/host.h"
#include "kqDoubleLog.h"

namespace {

using kqtest::finder;

// A driver lacking a function is given up right after loading: the log holds just the load and
// unload, and openList replaces the preset 77 and non-null handle with 0 and null.
TEST(FinderWithIncompleteDriver, AMissingFunctionFailsTheOpenWithoutCallingTheDriver) {
  kqdouble_reset();
  kqdouble_setCntString(0x10000000, "Brannoc", 0);
  uint32_t count = 77;
  kqtarvol_handle list = &count;
  EXPECT_EQ(finder().openList(&count, &list), KQTARVOL_ERR_INVALID_PARAMETER);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(kqtest::doubleLog(), (kqtest::tCallLog{"load kqcntdrv.dll", "unload kqcntdrv.dll"}));
}

}  // namespace
