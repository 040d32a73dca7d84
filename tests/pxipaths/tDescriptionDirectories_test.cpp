/*
 * Checks how a kind number is turned into a directory: most kinds append a fixed subdirectory to
 * the install path, while the chassis kinds use a second registry path as it is. Each test writes
 * the registry values first and then asks through get(), which goes to a tDescriptionDirectories
 * built over two caches. The out text can be changed even when the call fails, so the tests check
 * text and status together.
 */
#include "pxipaths/tDescriptionDirectories.h"

#include <gtest/gtest.h>

#include <string>

#include "pxidrivertools/registry/user/cRegistryHelper.h"
#include "pxidrivertools/winlap/registry/tTestRegistry.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace std::string_literals;
using nTestRegistry::tScopedKey;

const std::string kInstallKey = "SOFTWARE\\kqtarvol tests\\directories\\install";
const std::string kChassisKey = "SOFTWARE\\kqtarvol tests\\directories\\chassis";
// Key and value name must match what the tests write through kInstallKey. The two numbers fill
// m_EmptyLine and m_MemoryLine and differ from those of kChassis, so an error line tells which
// source it came from.
const tRegistryPathSource kInstall = {"SOFTWARE\\kqtarvol tests\\directories\\install", "Path", 105, 106};
const tRegistryPathSource kChassis = {"SOFTWARE\\kqtarvol tests\\directories\\chassis", "ChassisDescriptionFilePath",
                                      206, 207};
// An unknown kind is reported under the manager's name, not under that of the directories class.
constexpr const char* kManagerSite = "pxihardwaredatabase\\cdevicedbmanager";

// Fresh caches and a fresh manager copy for each test.
class tDescriptionDirectoriesTest : public ::testing::Test {
 protected:
  tScopedKey m_InstallKey{kInstallKey};
  tScopedKey m_ChassisKey{kChassisKey};
  // The caches must stay declared before m_Directories: members are built in this order, and it is
  // constructed from both of them.
  tRegistryPathCache m_InstallCache{kInstall};
  tRegistryPathCache m_ChassisCache{kChassis};
  tDescriptionDirectories m_Directories{m_InstallCache, m_ChassisCache};

  std::string get(int32_t kind, tStatus& status) {
    // The seed shows whether Get touched the out text: it is still there only if the call left the
    // text alone.
    std::string directory = "seed";
    m_Directories.Get(kind, directory, status);
    return directory;
  }
};

TEST_F(tDescriptionDirectoriesTest, DirectoryOfEachKind) {
  ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, "D:\\Base\\\0"s));
  ASSERT_TRUE(nTestRegistry::SetValue(kChassisKey, "ChassisDescriptionFilePath", kRegSz, "E:\\Chassis\\\0"s));
  // 0x300 is 0x100 and 0x200 together and shares their directory. 0x10 lies below the install path
  // despite its directory name; only 0x400 and 0x800 use the chassis path.
  static const struct {
    int32_t kind;
    const char* directory;
  } cases[] = {
      {0x2, "D:\\Base\\Hardware Descriptions\\Controllers\\"},
      {0x10, "D:\\Base\\PXIe Chassis\\"},
      {0x100, "D:\\Base\\PXIe System Modules\\"},
      {0x200, "D:\\Base\\PXIe System Modules\\"},
      {0x300, "D:\\Base\\PXIe System Modules\\"},
      {0x400, "E:\\Chassis\\"},
      {0x800, "E:\\Chassis\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    tStatus status;
    EXPECT_EQ(get(c.kind, status), c.directory);
    EXPECT_EQ(status.getCode(), 0);
  }
}

// The subdirectory is joined on directly, so "D:\Base" gives "D:\BaseHardware Descriptions\..."
// with no error. The registry value has to bring its own trailing backslash.
TEST_F(tDescriptionDirectoriesTest, NoSeparatorIsAdded) {
  ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, "D:\\Base\0"s));
  tStatus status;
  EXPECT_EQ(get(0x2, status), "D:\\BaseHardware Descriptions\\Controllers\\");
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(tDescriptionDirectoriesTest, UnknownKindGivesTheInstallPathWithAnError) {
  ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, "D:\\Base\\\0"s));
  // Kinds are matched as whole values, not bit by bit: 0x301 contains known bits and -1 has all
  // bits set, yet both are refused.
  for (int32_t kind : {0, 0x1, 0x4, 0x301, -1}) {
    SCOPED_TRACE(kind);
    tStatus status;
    EXPECT_EQ(get(kind, status), "D:\\Base\\");
    EXPECT_EQ(status.getCode(), kStatusUnknownKind);
    EXPECT_STREQ(status.getFile(), kManagerSite);
    EXPECT_EQ(status.getLine(), 790u);
  }
}

TEST_F(tDescriptionDirectoriesTest, MissingInstallPath) {
  tStatus status;
  // The subdirectory is still appended to the empty path, which leaves a relative directory. A
  // caller must check the status before using the text.
  EXPECT_EQ(get(0x2, status), "Hardware Descriptions\\Controllers\\");
  EXPECT_EQ(status.getCode(), kStatusNotFound);

  // The copy stayed empty, so the path created since is found.
  ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, "D:\\Base\\\0"s));
  tStatus again;
  EXPECT_EQ(get(0x10, again), "D:\\Base\\PXIe Chassis\\");
  EXPECT_EQ(again.getCode(), 0);
}

// Without the chassis key only the chassis kinds fail.
TEST_F(tDescriptionDirectoriesTest, ChassisPathReadOnlyForChassisKinds) {
  ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, "D:\\Base\\\0"s));
  tStatus status;
  EXPECT_EQ(get(0x2, status), "D:\\Base\\Hardware Descriptions\\Controllers\\");
  EXPECT_EQ(status.getCode(), 0);
  // The status is still clean here, so the error is that of the chassis path. The seed is replaced
  // by an empty text, not kept.
  EXPECT_EQ(get(0x400, status), "");
  EXPECT_EQ(status.getCode(), kStatusNotFound);
}

// The install path is valid, so only the earlier error can explain the untouched seed.
TEST_F(tDescriptionDirectoriesTest, ErrorOnEntryLeavesTheOutText) {
  ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, "D:\\Base\\\0"s));
  tStatus status;
  status.set(-52005, "kqtarvol", "earlier", 3);
  EXPECT_EQ(get(0x2, status), "seed");
  EXPECT_EQ(status.getCode(), -52005);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
