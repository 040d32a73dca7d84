// The controller driver double of this program's directory imports kqvendorrt.dll, which lies
// only in bin/vendorrt/. The driver is taken from the safe directories only; its runtime is found
// as the standard order finds it, here through PATH.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "e2e/host.h"
#include "kqDoubleLog.h"
#include "kqdynlib/dynload.h"
#include "support/strictJson.h"

namespace nKqTalvoren_16_2 {
namespace {

using kqtest::finder;
using kqtest::tStrictJson;

std::string runtimeDirectory() {
  const std::string program = kqtest::programDirectory();
  return program.substr(0, program.find_last_of('\\')) + "\\vendorrt";
}

void putOnPath(const std::string& directory) {
  char old[32768] = "";
  GetEnvironmentVariableA("PATH", old, sizeof old);
  SetEnvironmentVariableA("PATH", (directory + ";" + old).c_str());
}

void answerAsTheMakersController() {
  kqdouble_reset();
  kqdouble_setCntString(0x10000000, "Brannoc", 0);
  kqdouble_setCntU32(0x20000500, 1);
  kqdouble_setCntString(0x10000100, "KQ-8840", 0);
  kqdouble_setCntString(0x1001F400, "0A:1C,00", 0);
}

// One program, in this order: the runtime is not on PATH yet, then it is.
TEST(DriverWithARuntimeOnPath, LoadsOnlyOnceTheRuntimeCanBeFound) {
  answerAsTheMakersController();
  {
    tJsonStatus status;
    EXPECT_FALSE(kqdynlib_load("kqcntdrv.dll", status).isValid());
    EXPECT_EQ(status.getCode(), kqveskerr_invalidParameter);
    const std::string details = status.getDetails() ? status.getDetails() : "";
    ASSERT_TRUE(tStrictJson::isValid(details)) << details;
    EXPECT_EQ(tStrictJson::stringMember(tStrictJson::members(details)["kqdynlib_debug"], "path"), "kqcntdrv.dll");
    EXPECT_EQ(tStrictJson::members(tStrictJson::members(details)["internal_error"])["code"], "126");
    uint32_t count = 77;
    kqtarvol_handle list = &count;
    EXPECT_EQ(finder().openList(&count, &list), KQTARVOL_ERR_INVALID_PARAMETER);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(kqdouble_loadCount("kqcntdrv.dll"), 0u);
  }

  putOnPath(runtimeDirectory());
  {
    tJsonStatus status;
    nWinlap::tScopedModule module = kqdynlib_load("kqcntdrv.dll", status);
    ASSERT_TRUE(module.isValid()) << (status.getDetails() ? status.getDetails() : "");
    auto version = reinterpret_cast<uint32_t (*)()>(kqdynlib_symbol(module.get(), "kqcntdrv_runtimeVersion", status));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version(), 3u);
  }
  answerAsTheMakersController();
  uint32_t count = 0;
  kqtarvol_handle list = nullptr;
  ASSERT_EQ(finder().openList(&count, &list), 0);
  ASSERT_EQ(count, 1u);
  const char* model = nullptr;
  ASSERT_EQ(finder().getStringAttribute(list, 1, &model), 0);
  EXPECT_STREQ(model, "KQ-8840");
  finder().closeList(list);
  EXPECT_EQ(kqdouble_loadCount("kqcntdrv.dll"), 1u);
  EXPECT_EQ(kqdouble_unloadCount("kqcntdrv.dll"), 1u);
}

// The runtime's directory, now also the current directory and first on PATH, holds a bridge
// driver double; the program's directory holds none, so it must not be loaded.
TEST(DriverWithARuntimeOnPath, APlantedDriverInTheCurrentDirectoryOrOnPathIsNotLoaded) {
  kqdouble_reset();
  kqtest::searchCurrentDirectoryAndPath(runtimeDirectory());
  ASSERT_NE(GetFileAttributesA("kqpcibrd.dll"), INVALID_FILE_ATTRIBUTES);
  tJsonStatus status;
  EXPECT_FALSE(kqdynlib_load("kqpcibrd.dll", status).isValid());
  EXPECT_EQ(status.getCode(), kqveskerr_invalidParameter);
  EXPECT_EQ(kqdouble_loadCount("kqpcibrd.dll"), 0u);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
