// The process-wide install paths and directories, on the product's own registry keys. The
// tests run in order and share the process's caches.
#include <gtest/gtest.h>

#include <string>

#include "pxidrivertools/registry/user/cRegistryHelper.h"
#include "pxidrivertools/winlap/registry/tTestRegistry.h"
#include "pxipaths/cPxiFilePaths.h"
#include "pxipaths/tDescriptionDirectories.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace std::string_literals;

const std::string kInstallKey = "SOFTWARE\\Brannoc\\Osterlund\\CurrentVersion";
const std::string kChassisKey = "SOFTWARE\\PXISA\\CurrentVersion";

// One test holds all the steps because their order matters: a path that has been read stays for
// the process, so the missing case has to come before any value is written.
TEST(ProcessInstallPaths, ReadOnceFromTheProductKeys) {
  nTestRegistry::tScopedKey installKey(kInstallKey);
  nTestRegistry::tScopedKey chassisKey(kChassisKey);

  tStatus missing;
  EXPECT_STREQ(GetInstallPath(missing), "");
  EXPECT_EQ(missing.getCode(), kStatusNotFound);
  std::string directory;
  tStatus missingDirectory;
  // The error of the install path has to come through the directory lookup as well, not only
  // through the direct call.
  GetDescriptionDirectory(0x2, directory, missingDirectory);
  EXPECT_EQ(missingDirectory.getCode(), kStatusNotFound);

  ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, "D:\\Base\\\0"s));
  tStatus status;
  EXPECT_STREQ(GetInstallPath(status), "D:\\Base\\");
  GetDescriptionDirectory(0x2, directory, status);
  EXPECT_EQ(directory, "D:\\Base\\Hardware Descriptions\\Controllers\\");
  EXPECT_EQ(status.getCode(), 0);

  // A running process does not see a later change.
  ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, "E:\\Moved\\\0"s));
  EXPECT_STREQ(GetInstallPath(status), "D:\\Base\\");
  // Another kind is asked for after the change, and its directory still starts with the old
  // D:\Base\, so all directories follow the one cached path.
  GetDescriptionDirectory(0x100, directory, status);
  EXPECT_EQ(directory, "D:\\Base\\PXIe System Modules\\");

  // The install path is long cached here, so this failure comes from the chassis key alone. It
  // leaves an error in status, which is why the calls below use a new one.
  GetDescriptionDirectory(0x400, directory, status);
  EXPECT_EQ(status.getCode(), kStatusNotFound);
  ASSERT_TRUE(nTestRegistry::SetValue(kChassisKey, "ChassisDescriptionFilePath", kRegSz, "F:\\Chassis\\\0"s));
  tStatus chassis;
  EXPECT_STREQ(GetChassisDescriptionPath(chassis), "F:\\Chassis\\");
  // For a chassis kind the directory is the chassis path itself, with nothing appended.
  GetDescriptionDirectory(0x800, directory, chassis);
  EXPECT_EQ(directory, "F:\\Chassis\\");
  EXPECT_EQ(chassis.getCode(), 0);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
