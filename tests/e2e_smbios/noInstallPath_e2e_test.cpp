// SMBIOS discovery on a machine whose install path is not in the registry. Only a fresh process
// can show it: once read, the install path stays cached for the life of the process.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e_smbios/smbiosE2e.h"

namespace nKqTalvoren_16_2 {
namespace nSmbiosE2e {
namespace {

using namespace std::string_literals;

TEST(SmbiosE2ENoInstallPath, FailsWithNotFoundUntilThePathIsThere) {
  nTestRegistry::tScopedKey installKey(nDbTest::kInstallKey);
  kqdouble_reset();
  kqdouble_forceResult("KQCNTDRV_openController", 0, kNoSession);
  nSmbiosTest::tFakeFirmware firmware(systemInformationBlock("Brannoc", "Model 7301"));
  nSmbiosTest::tScopedProcessFirmware scope(firmware);

  tOpened missing;
  missing.m_Code = nKQTALVOREN100_openList(&missing.m_Count, &missing.m_List);
  EXPECT_EQ(missing.m_Code, KQTARVOL_ERR_NOT_FOUND);
  EXPECT_EQ(missing.m_Count, 0u);
  EXPECT_EQ(missing.m_List, nullptr);
  EXPECT_EQ(processControllerFinder().getOpenCount(), 0u);

  // The failed read left nothing cached: the next open reads the registry again.
  nDbTest::tScratchDirectory install("kq-e2e-smbios");
  const fs::path controllers = install.root() / "Hardware Descriptions" / "Controllers";
  fs::create_directories(controllers);
  nDbTest::writeFile(controllers / "KQ-8840.ini", descriptionText({"Brannoc", "KQ-8840", "Model 7301"}));
  ASSERT_TRUE(nTestRegistry::SetValue(nDbTest::kInstallKey, "Path", kRegSz, install.text("") + "\0"s));

  tOpened found;
  found.m_Code = nKQTALVOREN100_openList(&found.m_Count, &found.m_List);
  ASSERT_EQ(found.m_Code, 0);
  ASSERT_EQ(found.m_Count, 1u);
  const char* model = nullptr;
  EXPECT_EQ(nKQTALVOREN100_getStringAttribute(found.m_List, KQTARVOL_ATTR_MODEL, &model), 0);
  EXPECT_STREQ(model, "KQ-8840");
  nKQTALVOREN100_closeList(found.m_List);
  EXPECT_EQ(processControllerFinder().getOpenCount(), 0u);
}

}  // namespace
}  // namespace nSmbiosE2e
}  // namespace nKqTalvoren_16_2
