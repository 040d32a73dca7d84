// Discovery through the driver doubles, below the exported functions: where each outcome is
// raised shows which path was taken.
#include <gtest/gtest.h>

#include <string>

#include "err/kqException.h"
#include "kqDoubleLog.h"
#include "source/cPxi1EmbeddedControllerDiscovery.h"
#include "support/raised.h"

namespace nKqTalvoren_16_2 {
namespace {


constexpr int kRejectedVendorLine = 247;
constexpr int kRejectedFlagLine = 262;

using kqtest::tRaised;

class DiscoveryThroughDriver : public testing::Test {
 protected:
  void SetUp() override {
    kqdouble_reset();
    kqdouble_setCntString(0x10000000, "Brannoc", 0);
    kqdouble_setCntU32(0x20000500, 1);
    kqdouble_setCntString(0x10000100, "KQ-8840", 0);
    kqdouble_setCntString(0x1001F400, "0A:1C,00", 0);
  }
  // What discovery raised (code 0 when nothing).
  static tRaised discover(tControllerList& list) {
    return kqtest::raisedBy([&] { discoverViaControllerDriver(list, nullptr); });
  }
};

TEST_F(DiscoveryThroughDriver, FillsTheList) {
  tControllerList list;
  EXPECT_EQ(discover(list).m_Code, 0);
  EXPECT_EQ(list.m_Vendor, "Brannoc");
  EXPECT_EQ(list.m_Model, "KQ-8840");
  EXPECT_EQ(list.m_SlotPath, "1C,00");
}

TEST_F(DiscoveryThroughDriver, AControllerOfAnotherMakerEndsDiscoveryWithoutSmbios) {
  static const struct {
    const char* name;
    void (*arrange)();
    int line;
  } cases[] = {
      {"vendor in other case", [] { kqdouble_setCntString(0x10000000, "BRANNOC", 0); }, kRejectedVendorLine},
      {"vendor with a trailing space", [] { kqdouble_setCntString(0x10000000, "Brannoc ", 0); }, kRejectedVendorLine},
      {"support flag 0", [] { kqdouble_setCntU32(0x20000500, 0); }, kRejectedFlagLine},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.arrange();
    tControllerList list;
    // Raised where the driver's answer is rejected: SMBIOS discovery would end elsewhere.
    const tRaised raised = discover(list);
    EXPECT_EQ(raised.m_Code, kqveskerr_featureUnsupported);
    EXPECT_EQ(raised.m_File, "source\\cPxi1EmbeddedController");
    EXPECT_EQ(raised.m_Line, std::to_string(c.line));
    EXPECT_EQ(kqtest::doubleLog().back(), "unload kqcntdrv.dll");
  }
}

TEST_F(DiscoveryThroughDriver, NoSessionHandsOverToSmbios) {
  kqdouble_forceResult("KQCNTDRV_openController", 0, -26950);
  tControllerList list;
  const tRaised raised = discover(list);
  // Whatever SMBIOS discovery decides, it is not the driver's failure to open a session.
  EXPECT_NE(raised.m_Code, -26950);
  EXPECT_NE(raised.m_File, "deps\\kqControllerDriverWrapper\\includes\\ccntdrvwrapper_ex");
  EXPECT_EQ(kqtest::doubleLog(), (kqtest::tCallLog{"load kqcntdrv.dll", "KQCNTDRV_openController(&)",
                                                   "unload kqcntdrv.dll"}));
}

// The exported functions only ever hold a slot path the library formatted itself, so a path
// that does not parse is reached here alone: it fails with the slot path's own code and site,
// after the session was opened, and the session and the library are still released.
TEST(BridgeAttribute, ASlotPathThatDoesNotParseFailsAfterClosingTheSession) {
  kqdouble_reset();
  tControllerList list;
  list.m_SlotPath = "1C,zz";
  const tRaised raised = kqtest::raisedBy([&] { readBridgeU32Attribute(list); });
  EXPECT_EQ(raised.m_Code, -313325);
  EXPECT_EQ(raised.m_File, "pxidrivertools\\slotpath\\cslotpath");
  EXPECT_EQ(raised.m_Line, "456");
  EXPECT_EQ(kqtest::doubleLog(), (kqtest::tCallLog{"load kqpcibrd.dll", "KqPciBrd_OpenSession(0,&)",
                                                   "KqPciBrd_CloseSession(5)", "unload kqpcibrd.dll"}));
}

}  // namespace
}  // namespace nKqTalvoren_16_2
