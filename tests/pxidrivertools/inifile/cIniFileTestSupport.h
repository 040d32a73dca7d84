// Helpers of the INI file class tests: a scratch directory with files written from text, and
// checks of a status against an expected code and site line.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "err/tStatus.h"
#include "iniFileTestSupport.h"
#include "pxidrivertools/inifile/cIniFile.h"

namespace nKqTalvoren_16_2 {
namespace nIniTest {

using nKqPxiDriverTools_1_0::cIniFile;

inline ::testing::AssertionResult hasStatus(const tStatus& status, int32_t code, uint32_t line) {
  if (status.getCode() != code) return ::testing::AssertionFailure() << "code " << status.getCode() << ", expected " << code;
  if (code == 0) return ::testing::AssertionSuccess();
  if (status.getLine() != line) return ::testing::AssertionFailure() << "line " << status.getLine() << ", expected " << line;
  if (std::string(status.getFile()) != "pxidrivertools\\inifile\\cinifile")
    return ::testing::AssertionFailure() << "file " << status.getFile();
  if (std::string(status.getComponent()) != "kqtarvol") return ::testing::AssertionFailure() << "component " << status.getComponent();
  return ::testing::AssertionSuccess();
}

class tIniFileTest : public ::testing::Test {
 protected:
  // Writes the text to a file of the scratch directory and opens it; returns the status.
  tStatus open(cIniFile& file, const std::string& text, uint32_t flags = 0, const std::string& name = "file.ini") {
    writeBytes(m_Directory.file(name), text);
    tStatus status;
    file.Open(m_Directory.file(name).c_str(), flags, status);
    return status;
  }
  std::string path(const std::string& name = "file.ini") const { return m_Directory.file(name); }

  tScratchDirectory m_Directory{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

}  // namespace nIniTest
}  // namespace nKqTalvoren_16_2
