// Discovery through the driver doubles, below the exported functions: where each outcome is
// raised shows which path was taken (the SMBIOS fallback raises at a site of its own).
#include <gtest/gtest.h>

#include <string>

#include "err/kqException.h"
#include "kqDoubleLog.h"
#include "source/cPxi1EmbeddedControllerDiscovery.h"
#include "support/strictJson.h"

namespace nKqTalvoren_16_2 {
namespace {

using kqtest::tStrictJson;

constexpr int kRejectedVendorLine = 247;
constexpr int kRejectedFlagLine = 262;
constexpr int kSmbiosLine = 318;

class DiscoveryThroughDriver : public testing::Test {
 protected:
  void SetUp() override {
    kqdouble_reset();
    kqdouble_setCntString(0x10000000, "Brannoc", 0);
    kqdouble_setCntU32(0x20000500, 1);
    kqdouble_setCntString(0x10000100, "KQ-8840", 0);
    kqdouble_setCntString(0x1001F400, "0A:1C,00", 0);
  }
  // The code and site line raised by discovery (0, 0 when nothing was raised).
  static std::pair<int32_t, std::string> discover(tControllerList& list) {
    try {
      discoverViaControllerDriver(list, nullptr);
    } catch (const kqerr::Exception& e) {
      return {e.getCode(), tStrictJson::members(e.what())["line"]};
    }
    return {0, ""};
  }
};

TEST_F(DiscoveryThroughDriver, FillsTheList) {
  tControllerList list;
  EXPECT_EQ(discover(list), std::make_pair(0, std::string()));
  EXPECT_EQ(list.m_Vendor, "Brannoc");
  EXPECT_EQ(list.m_Model, "KQ-8840");
  EXPECT_EQ(list.m_SlotPath, "1C,00");
}

TEST_F(DiscoveryThroughDriver, WhereEachOutcomeIsDecided) {
  static const struct {
    const char* name;
    void (*arrange)();
    int line;
  } cases[] = {
      {"vendor in other case: rejected, no SMBIOS", [] { kqdouble_setCntString(0x10000000, "BRANNOC", 0); },
       kRejectedVendorLine},
      {"vendor with a trailing space", [] { kqdouble_setCntString(0x10000000, "Brannoc ", 0); }, kRejectedVendorLine},
      {"support flag 0", [] { kqdouble_setCntU32(0x20000500, 0); }, kRejectedFlagLine},
      {"no session: SMBIOS decides", [] { kqdouble_forceResult("KQCNTDRV_openController", 0, -26950); },
       kSmbiosLine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.arrange();
    tControllerList list;
    EXPECT_EQ(discover(list), std::make_pair(kqveskerr_featureUnsupported, std::to_string(c.line)));
    EXPECT_EQ(kqtest::doubleLog().back(), "unload kqcntdrv.dll");
  }
}

}  // namespace
}  // namespace nKqTalvoren_16_2
