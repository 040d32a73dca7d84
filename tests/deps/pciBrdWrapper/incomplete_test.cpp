// Runs in a directory whose kqpcibrd.dll lacks KqPciBrd_GetBridgeIds.
#include <gtest/gtest.h>

#include <string>

#include "deps/pciBrdWrapper/includes/cPciBrdWrapper_ex.h"
#include "kqDoubleLog.h"
#include "support/strictJson.h"

namespace nKqTalvoren_16_2 {
namespace nKqPciBrdWrapper_15_0 {
namespace {

using kqtest::tStrictJson;

TEST(cPciBrdWrapperIncomplete, AMissingFunctionFailsConstructionAndReleasesTheLibrary) {
  kqdouble_reset();
  {
    // The inner block ends the wrapper's life before the log is read, so whatever its destructor
    // does is part of the comparison too.
    tJsonStatus status;
    cPciBrdWrapper_ex wrapper(status);
    EXPECT_EQ(status.getCode(), kqveskerr_invalidParameter);
    ASSERT_NE(status.getDetails(), nullptr);
    const std::string details = status.getDetails();
    EXPECT_EQ(tStrictJson::stringMember(tStrictJson::members(details)["kqdynlib_debug"], "kqdynlib_symbol"),
              "KqPciBrd_GetBridgeIds");
    EXPECT_FALSE(wrapper.IsSessionOpen());
  }
  // The whole log must match: one load, one unload and no driver call between them, so no session
  // was opened on the incomplete library.
  EXPECT_EQ(kqtest::doubleLog(), (kqtest::tCallLog{"load kqpcibrd.dll", "unload kqpcibrd.dll"}));
}

}  // namespace
}  // namespace nKqPciBrdWrapper_15_0
}  // namespace nKqTalvoren_16_2
