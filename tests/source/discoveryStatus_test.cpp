// The outcomes every host meets in discovery (a driver that opens no session, another maker's
// controller, absent SMBIOS strings, no matching description, a missing directory) end in a
// status instead of an exception: with the same code and the same JSON details, byte for byte,
// as the raising form carries, and (where this build can count them) without one exception
// thrown on the way. The exported open returns the same codes through the status.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "deps/kqsmbios/smbiosFakeFirmware.h"
#include "err/kqException.h"
#include "kqDoubleState.h"
#include "pxihardwaredatabase/cDeviceDbManager.h"
#include "pxihardwaredatabase/dbTestSupport.h"
#include "source/cPxi1EmbeddedController.h"
#include "source/cPxi1EmbeddedControllerDiscovery.h"
#include "source/exceptionCount.h"
#include "support/smbiosTableBuilder.h"
#include "support/strictJson.h"

namespace nKqTalvoren_16_2 {
namespace {

namespace fs = std::filesystem;
constexpr int32_t kNoSession = -26950;

nDbTest::tInstallEnvironment* gInstall = [] {
  auto* environment = new nDbTest::tInstallEnvironment;
  nDbTest::tInstallEnvironment::instance() = environment;
  testing::AddGlobalTestEnvironment(environment);
  return environment;
}();

struct tOutcome {
  int32_t m_Code = 0;
  std::string m_Details;
  std::string m_Found;  // vendor, model and slot path of the list
};

std::string foundIn(const tControllerList& list) { return list.m_Vendor + "|" + list.m_Model + "|" + list.m_SlotPath; }

tOutcome byStatus(cDeviceDbManager* manager, long& exceptions) {
  tControllerList list;
  tJsonStatus status;
  const long before = nExceptionCount::allocated();
  discoverViaControllerDriver(list, manager, status);
  exceptions = nExceptionCount::allocated() - before;
  return {status.getCode(), status.getDetails() ? status.getDetails() : "", foundIn(list)};
}

tOutcome byRaising(cDeviceDbManager* manager, long& exceptions) {
  tControllerList list;
  const long before = nExceptionCount::allocated();
  struct tCount {
    long& m_Exceptions;
    long m_Before;
    ~tCount() { m_Exceptions = nExceptionCount::allocated() - m_Before; }
  } count{exceptions, before};
  try {
    discoverViaControllerDriver(list, manager);
  } catch (const kqerr::Exception& e) {
    return {e.getCode(), e.what(), foundIn(list)};
  }
  return {0, "", foundIn(list)};
}

void driverAnswers(const char* vendor, uint32_t supported) {
  kqdouble_reset();
  kqdouble_setCntString(0x10000000, vendor, 0);
  kqdouble_setCntU32(0x20000500, supported);
  kqdouble_setCntString(0x10000100, "KQ-8840", 0);
  kqdouble_setCntString(0x1001F400, "0A:1C,00", 0);
}

void noSession() {
  kqdouble_reset();
  kqdouble_forceResult("KQCNTDRV_openController", 0, kNoSession);
}

std::vector<uint8_t> machine(const std::vector<std::string>& strings, uint8_t product = 2) {
  return nSmbiosTest::tSmbiosTableBuilder().systemInformation(1, product, strings).endOfTable().rawBlock();
}

TEST(DiscoveryStatus, CommonOutcomesAreTheRaisedOnesWithoutAnException) {
  const fs::path controllers = gInstall->directory("Hardware Descriptions\\Controllers");
  fs::create_directories(controllers);
  nDbTest::writeFile(controllers / "KQ-8840.ini",
                     "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-8840\r\n"
                     "SMBIOSProduct = KQ-8840\r\n[Embedded]\r\nPCISlotPath = MR00:1C,00\r\n");
  tStatus managerStatus;
  cDeviceDbManager manager(managerStatus);
  ASSERT_EQ(managerStatus.getCode(), 0);

  const struct {
    const char* name;
    std::function<void()> driver;
    std::vector<uint8_t> firmware;
    int32_t code;
    const char* line;  // of the site in the details
  } cases[] = {
      {"driver names another vendor", [] { driverAnswers("brannoc", 1); }, machine({"Brannoc", "KQ-8840"}),
       kqveskerr_featureUnsupported, "247"},
      {"driver says not supported", [] { driverAnswers("Brannoc", 0); }, machine({"Brannoc", "KQ-8840"}),
       kqveskerr_featureUnsupported, "262"},
      {"another maker's machine", noSession, machine({"Other Inc", "KQ-8840"}), kqveskerr_featureUnsupported,
       "339"},
      {"no Product Name string", noSession, machine({"Brannoc"}, 0), kqveskerr_featureUnsupported, "466"},
      {"no description matches", noSession, machine({"Brannoc", "KQ-1111"}), kqveskerr_featureUnsupported,
       "318"},
      {"the description matches", noSession, machine({"Brannoc", "KQ-8840 Embedded"}), 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nSmbiosTest::tFakeFirmware firmware(c.firmware);
    nSmbiosTest::tScopedProcessFirmware scope(firmware);
    c.driver();
    long exceptions = 0;
    const tOutcome quiet = byStatus(&manager, exceptions);
    c.driver();
    long raisedExceptions = 0;
    const tOutcome raised = byRaising(&manager, raisedExceptions);
    EXPECT_EQ(quiet.m_Code, c.code);
    EXPECT_EQ(quiet.m_Code, raised.m_Code);
    EXPECT_EQ(quiet.m_Details, raised.m_Details);
    EXPECT_EQ(quiet.m_Found, raised.m_Found);
    if (c.line != nullptr) {
      EXPECT_EQ(kqtest::tStrictJson::members(quiet.m_Details)["line"], c.line) << quiet.m_Details;
    } else {
      EXPECT_EQ(quiet.m_Found, "Brannoc|KQ-8840|1C,00");
    }
    if (nExceptionCount::available()) {
      EXPECT_EQ(exceptions, 0);
      // The count does see the raising form's exception.
      EXPECT_EQ(raisedExceptions > 0, c.code != 0);
    }
    EXPECT_EQ(kqdouble_loadCount("kqcntdrv.dll"), kqdouble_unloadCount("kqcntdrv.dll"));
  }
}

// Through the finder: a missing directory fails the open with its code, a machine of another
// maker is success without a list, both without an exception.
TEST(DiscoveryStatus, TheFinderReturnsTheStatusCodes) {
  const fs::path controllers = gInstall->directory("Hardware Descriptions\\Controllers");
  const struct {
    const char* name;
    bool directory;
    std::vector<uint8_t> firmware;
    int32_t code;
  } cases[] = {
      {"another maker's machine", true, machine({"Other Inc", "KQ-8840"}), 0},
      {"no controllers directory", false, machine({"Brannoc", "KQ-8840"}), -313327},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(controllers, ignored);
    if (c.directory) fs::create_directories(controllers);
    nSmbiosTest::tFakeFirmware firmware(c.firmware);
    nSmbiosTest::tScopedProcessFirmware scope(firmware);
    noSession();
    cControllerFinder finder;
    uint32_t count = 7;
    void* list = &count;
    const long before = nExceptionCount::allocated();
    EXPECT_EQ(finder.openList(&count, &list), c.code);
    if (nExceptionCount::available()) {
      EXPECT_EQ(nExceptionCount::allocated() - before, 0);
    }
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(finder.getOpenCount(), 0u);
  }
}

}  // namespace
}  // namespace nKqTalvoren_16_2
