// Runs in a directory whose kqcntdrv.dll lacks KQCNTDRV_getAttributeDBL.
#include <gtest/gtest.h>

#include <string>

#include "deps/kqControllerDriverWrapper/includes/cCntDrvWrapper_ex.h"
#include "kqDoubleLog.h"
#include "support/strictJson.h"

namespace nKqTalvoren_16_2 {
namespace nKqCntDrvWrapper {
namespace {

using kqtest::tStrictJson;

// The constructor does not throw when a lookup fails: it leaves the error in the status, with the
// missing name under kqdynlib_debug.
TEST(cCntDrvWrapperIncomplete, AMissingFunctionFailsConstructionAndReleasesTheLibrary) {
  kqdouble_reset();
  {
    tJsonStatus status;
    cCntDrvWrapper_ex wrapper(status);
    EXPECT_EQ(status.getCode(), kqveskerr_invalidParameter);
    ASSERT_NE(status.getDetails(), nullptr);
    const std::string details = status.getDetails();
    EXPECT_EQ(tStrictJson::members(details)["line"], "132");
    EXPECT_EQ(tStrictJson::stringMember(tStrictJson::members(details)["kqdynlib_debug"], "kqdynlib_symbol"),
              "KQCNTDRV_getAttributeDBL");
    EXPECT_FALSE(wrapper.IsOpen());
  }
  // The library did load, so it has to be unloaded although construction failed; no driver call
  // stands between the two.
  EXPECT_EQ(kqtest::doubleLog(), (kqtest::tCallLog{"load kqcntdrv.dll", "unload kqcntdrv.dll"}));
}

}  // namespace
}  // namespace nKqCntDrvWrapper
}  // namespace nKqTalvoren_16_2
