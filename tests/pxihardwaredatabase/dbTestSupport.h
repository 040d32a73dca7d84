// Helpers of the description database tests: scratch directories with description files, the
// install path pointed at such a directory through the registry, and waiting for a directory's
// last-write time to move (file systems stamp times in ticks of a few milliseconds).
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "err/tStatus.h"
#include "pxidrivertools/registry/user/cRegistryHelper.h"
#include "pxidrivertools/filesystem/filesystem.h"
#include "pxidrivertools/winlap/registry/tTestRegistry.h"
#include "support/scratchDirectory.h"

namespace nKqTalvoren_16_2 {
namespace nDbTest {

namespace fs = std::filesystem;

inline const std::string kInstallKey = "SOFTWARE\\Brannoc\\Osterlund\\CurrentVersion";
inline const std::string kChassisKey = "SOFTWARE\\PXISA\\CurrentVersion";

using nTestSupport::tScratchDirectory;

inline void writeFile(const fs::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  ASSERT_TRUE(out.good()) << path.u8string();
}

inline uint64_t directoryTime(const std::string& directoryText) {
  uint64_t time = 0;
  tStatus status;
  GetLastWriteTime(directoryText.c_str(), &time, status);
  EXPECT_EQ(status.getCode(), 0) << directoryText;
  return time;
}

// Waits until the directory's last-write time differs from before, touching the directory
// with a name no description search matches.
inline void awaitNewDirectoryTime(const fs::path& directory, const std::string& directoryText, uint64_t before) {
  for (int attempt = 0; attempt < 200 && directoryTime(directoryText) == before; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const fs::path touch = directory / "touch.tmp";
    writeFile(touch, "");
    fs::remove(touch);
  }
  ASSERT_NE(directoryTime(directoryText), before) << "the directory's time does not move";
}

// Points the install path and the chassis description path at a scratch directory for the
// whole test program (the process caches both once read) and creates the description
// directories below it. Registered by the test program that needs it.
class tInstallEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    using namespace std::string_literals;
    m_Scratch = std::make_unique<tScratchDirectory>("kq-db");
    ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, installPath() + "\0"s));
    ASSERT_TRUE(nTestRegistry::SetValue(kChassisKey, "ChassisDescriptionFilePath", kRegSz,
                                        m_Scratch->text("Chassis\\") + "\0"s));
  }
  void TearDown() override {
    nTestRegistry::RemoveKey(kInstallKey);
    nTestRegistry::RemoveKey(kChassisKey);
    m_Scratch.reset();
  }

  static tInstallEnvironment*& instance() {
    static tInstallEnvironment* environment = nullptr;
    return environment;
  }

  std::string installPath() const { return m_Scratch->text(""); }
  // A description directory below the install root, e.g. "Hardware Descriptions\Controllers",
  // on disk and as the text the database composes for it.
  fs::path directory(const std::string& relative) const {
    fs::path path = m_Scratch->root();
    std::string part;
    for (char c : relative + "\\") {
      if (c != '\\') {
        part += c;
      } else if (!part.empty()) {
        path /= fs::u8path(part);
        part.clear();
      }
    }
    return path;
  }
  std::string directoryText(const std::string& relative) const { return m_Scratch->text(relative + "\\"); }

 private:
  std::unique_ptr<tScratchDirectory> m_Scratch;
};

}  // namespace nDbTest
}  // namespace nKqTalvoren_16_2
