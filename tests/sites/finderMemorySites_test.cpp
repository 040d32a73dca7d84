// The finder's sites for a description getter that fails with another code than "no value":
// memory running out while the SMBIOS product keys are copied, with allocation k failing for
// k = 0, 1, 2, ... until a lookup completes without reaching its k-th allocation.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "deps/kqsmbios/smbiosFakeFirmware.h"
#include "err/kqException.h"
#include "pxihardwaredatabase/cDeviceDbManager.h"
#include "pxihardwaredatabase/dbTestSupport.h"
#include "source/cPxi1EmbeddedControllerSmbios.h"
#include "support/allocFailure.h"
#include "support/smbiosTableBuilder.h"
#include "support/strictJson.h"

namespace nKqTalvoren_16_2 {
namespace {

constexpr size_t kMaxAllocations = 20000;

nDbTest::tInstallEnvironment* gInstall = [] {
  auto* environment = new nDbTest::tInstallEnvironment;
  nDbTest::tInstallEnvironment::instance() = environment;
  testing::AddGlobalTestEnvironment(environment);
  return environment;
}();

TEST(FinderMemorySites, ProductKeyCopiesNameTheirSites) {
  namespace fs = std::filesystem;
  const fs::path controllers = gInstall->directory("Hardware Descriptions\\Controllers");
  fs::create_directories(controllers);
  // Keys long enough that copying them needs the heap, and matching nothing.
  nDbTest::writeFile(controllers / "KQ-7000.ini",
                     "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-7000\r\n"
                     "SMBIOSProduct = a product key long enough to need the heap\r\n"
                     "SMBIOSProductExact = an exact product name long enough to need the heap\r\n"
                     "[Embedded]\r\nPCISlotPath = MR00:1C,00\r\n");
  tStatus managerStatus;
  cDeviceDbManager manager(managerStatus);
  ASSERT_EQ(managerStatus.getCode(), 0);
  nSmbiosTest::tFakeFirmware firmware(nSmbiosTest::tSmbiosTableBuilder()
                                          .systemInformation(1, 2, {"Brannoc", "KQ-9999 Other Controller"})
                                          .endOfTable()
                                          .rawBlock());
  nSmbiosTest::tScopedProcessFirmware machine(firmware);
  cPxi1EmbeddedControllerIni* description = nullptr;
  // Reads the table and scans the descriptions once, before any allocation fails.
  ASSERT_FALSE(findControllerDescription(&manager, description));

  std::set<std::pair<int32_t, std::string>> sites;  // code and "file:line" of each failure
  bool completed = false;
  for (size_t k = 0; k < kMaxAllocations && !completed; ++k) {
    kqtest::failAllocationNumber(k);
    try {
      EXPECT_FALSE(findControllerDescription(&manager, description));
    } catch (const kqerr::Exception& e) {
      const std::string text = e.status().getDetails() ? e.status().getDetails() : "";
      sites.insert({e.getCode(), kqtest::tStrictJson::stringMember(text, "file") + ":" +
                                     kqtest::tStrictJson::members(text)["line"]});
    } catch (const std::bad_alloc&) {
      // The platform's exception, from the finder's own buffers.
    }
    completed = !kqtest::injectedFailureHappened();
    kqtest::stopFailingAllocations();
  }
  EXPECT_TRUE(completed);
  std::string seen;
  for (const auto& site : sites) seen += " " + site.second + "(" + std::to_string(site.first) + ")";
  EXPECT_EQ(sites.count({kqveskerr_memoryFull, "source\\cPxi1EmbeddedController:407"}), 1u) << seen;
  EXPECT_EQ(sites.count({kqveskerr_memoryFull, "source\\cPxi1EmbeddedController:434"}), 1u) << seen;
}

}  // namespace
}  // namespace nKqTalvoren_16_2
