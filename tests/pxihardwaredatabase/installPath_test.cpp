// The database on a machine whose install path is missing, then installed. A program of its
// own: the process caches the install path once it has been read.
#include <gtest/gtest.h>

#include "pxihardwaredatabase/cDeviceDbManager.h"
#include "pxihardwaredatabase/dbTestSupport.h"

namespace nKqTalvoren_16_2 {
namespace nDbTest {
namespace {

// The manager is created while the path is still missing and is kept for the whole test, so the
// final lookup also proves that the same object recovers.
TEST(cDeviceDbManager, MissingInstallPathGivesTheRegistryErrorUntilInstalled) {
  using namespace std::string_literals;
  nTestRegistry::tScopedKey installKey(kInstallKey);
  tStatus creation;
  cDeviceDbManager manager(creation);
  ASSERT_EQ(creation.getCode(), 0);

  // The second round shows that a failed read leaves nothing behind: it has to end in the same
  // error as the first.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    cDeviceDbManager::tControllerNames names;
    tStatus status;
    manager.GetEmbeddedControllerList(names, status);
    EXPECT_EQ(status.getCode(), kStatusNotFound);
    // File and line are those of the registry helper, so the manager has to pass its error on as
    // it came.
    EXPECT_STREQ(status.getFile(), "pxidrivertools\\registry\\user\\cregistryhelper");
    EXPECT_EQ(status.getLine(), 1119u);
    EXPECT_TRUE(names.empty());
    nKqPxiDriverTools_1_0::cIniFile* found = nullptr;
    tStatus search;
    manager.FindEmbeddedController("V", "M", &found, search);
    EXPECT_EQ(search.getCode(), kStatusNotFound);
  }

  tScratchDirectory install("kq-db-install");
  const fs::path controllers = install.root() / "Hardware Descriptions" / "Controllers";
  fs::create_directories(controllers);
  writeFile(controllers / "a.ini",
            "[Controller]\nType = Embedded\nVendor = V\nModel = M\n[Embedded]\nPCISlotPath = MR00:1C\n");
  // The s suffix is needed: a plain "\0" would be taken as an empty C string and append no NUL.
  // The path must also end in a separator, since the directory name is appended to it directly.
  ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, install.text("") + "\0"s));
  nKqPxiDriverTools_1_0::cIniFile* found = nullptr;
  tStatus status;
  manager.FindEmbeddedController("V", "M", &found, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_NE(found, nullptr);
}

}  // namespace
}  // namespace nDbTest
}  // namespace nKqTalvoren_16_2
