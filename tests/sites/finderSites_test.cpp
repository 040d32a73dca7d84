// The finder's error sites: which file, line and constant each raised failure names, through
// the internal functions that raise them (the exported functions return only the code).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "deps/kqControllerDriverWrapper/includes/iCntDrvWrapper_ex.h"
#include "deps/kqsmbios/smbiosFakeFirmware.h"
#include "err/kqException.h"
#include "pxihardwaredatabase/cDeviceDbManager.h"
#include "pxihardwaredatabase/dbTestSupport.h"
#include "source/cPxi1EmbeddedController.h"
#include "source/cPxi1EmbeddedControllerDiscovery.h"
#include "support/raised.h"
#include "support/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace {

// Runs each failing call of the finder through raisedBy and compares the code, file, line and
// constant the failure carries with a table row. The surroundings are faked so that each call
// fails at one known place: tDriverSession answers for the controller driver, a fake firmware
// supplies the SMBIOS table, and a description file is written into the test's install directory.
// That file must exist before the device database manager is used to look for a match.
constexpr const char* kFinderFile = "source\\cPxi1EmbeddedController";

using kqtest::raisedBy;
using kqtest::tRaised;

// A controller driver session that answers from a table.
class tDriverSession : public nKqCntDrvWrapper::iCntDrvWrapper_ex {
 public:
  // Read with operator[], so an id missing from the table answers with an empty string, or 0 for
  // numbers, and raises nothing.
  std::map<uint32_t, std::string> m_Strings;
  std::map<uint32_t, uint32_t> m_Numbers;

  void Open() override {}
  void Close() override {}
  bool IsOpen() const override { return true; }
  void GetAttributeString(uint32_t id, std::string& out) override { out = m_Strings[id]; }
  void GetAttributeU32(uint32_t id, uint32_t& out) override { out = m_Numbers[id]; }
  void GetAttributeI32(uint32_t, int32_t&) override {}
  void GetAttributeDouble(uint32_t, double&) override {}
  void SetAttributeString(uint32_t, const char*) override {}
  void SetAttributeU32(uint32_t, uint32_t) override {}
  void UpdateFirmware(const char*, uint32_t, uint32_t*) override {}
  void PerformSelfTest(int32_t*) override {}
};

// Only the two values that the cases vary are parameters; model and slot path are fixed.
tDriverSession driverSession(const std::string& vendor, uint32_t supported) {
  tDriverSession session;
  session.m_Strings = {{0x10000000, vendor}, {0x10000100, "KQ-8840"}, {0x1001F400, "0A:1C,00"}};
  session.m_Numbers = {{0x20000500, supported}};
  return session;
}

// Initialised before main runs, so the environment is registered before the tests start.
// googletest takes ownership of it, so it must not be deleted here.
nDbTest::tInstallEnvironment* gInstall = [] {
  auto* environment = new nDbTest::tInstallEnvironment;
  nDbTest::tInstallEnvironment::instance() = environment;
  testing::AddGlobalTestEnvironment(environment);
  return environment;
}();

TEST(FinderSites, EachFailureNamesItsSite) {
  namespace fs = std::filesystem;
  const fs::path controllers = gInstall->directory("Hardware Descriptions\\Controllers");
  fs::create_directories(controllers);
  nDbTest::writeFile(controllers / "KQ-8840.ini",
                     "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-8840\r\n"
                     "SMBIOSProduct = KQ-8840\r\n[Embedded]\r\nPCISlotPath = MR00:1C,00\r\n");
  tStatus managerStatus;
  cDeviceDbManager manager(managerStatus);
  ASSERT_EQ(managerStatus.getCode(), 0);
  // The firmware reports "KQ-9999 Other Controller" while the only description written here asks
  // for KQ-8840, so the SMBIOS lookup finds no match.
  nSmbiosTest::tFakeFirmware firmware(nSmbiosTest::tSmbiosTableBuilder()
                                          .systemInformation(1, 2, {"Brannoc", "KQ-9999 Other Controller"})
                                          .endOfTable()
                                          .rawBlock());
  // Declared after the firmware it refers to, so it is destroyed first.
  nSmbiosTest::tScopedProcessFirmware machine(firmware);

  tStatus lockFailed;
  lockFailed.set(kqveskerr_memoryFull, "kqtarvol", "pxidrivertools\\winlap\\sync", 1);
  // The failed status stands in for a lock that could not be created; acquiring the list must
  // raise its code, kqveskerr_memoryFull.
  cControllerFinder brokenFinder(nullptr, lockFailed);
  tControllerList list;

  const struct {
    const char* name;
    // The lambdas capture the locals above by reference. Each driver case spoils one value:
    // "brannoc" differs from the accepted vendor only in case and comes with a supported value of
    // 1, while the other has the right vendor and a 2.
    std::function<void()> call;
    int32_t code;
    const char* line;
    const char* constant;
  } cases[] = {
      {"list lock not created", [&] { brokenFinder.acquireControllerList(); }, kqveskerr_memoryFull, "60",
       "m_MutexStatus.getCode()"},
      {"unknown string attribute", [&] { stringAttributeOf(list, 0x0F001); }, kqveskerr_invalidParameter, "175",
       "kqveskerr_invalidParameter"},
      {"unknown U32 attribute", [&] { u32AttributeOf(list, 0x1000F); }, kqveskerr_invalidParameter, "209",
       "kqveskerr_invalidParameter"},
      {"driver names another vendor",
       [&] { tDriverSession s = driverSession("brannoc", 1); readControllerDriverAttributes(list, s); },
       kqveskerr_featureUnsupported, "247", "kqveskerr_featureUnsupported"},
      {"driver says not supported",
       [&] { tDriverSession s = driverSession("Brannoc", 2); readControllerDriverAttributes(list, s); },
       kqveskerr_featureUnsupported, "262", "kqveskerr_featureUnsupported"},
      {"no description matches the product", [&] { discoverViaSmbios(list, &manager); },
       kqveskerr_featureUnsupported, "318", "kqveskerr_featureUnsupported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const tRaised raised = raisedBy(c.call);
    // Stops the whole test if nothing was raised, since there would be no site to compare.
    ASSERT_TRUE(raised.m_Raised);
    EXPECT_EQ(raised.m_Code, c.code);
    EXPECT_EQ(raised.m_File, kFinderFile);
    EXPECT_EQ(raised.m_Line, c.line);
    EXPECT_EQ(raised.m_Constant, c.constant);
  }
}

}  // namespace
}  // namespace nKqTalvoren_16_2
