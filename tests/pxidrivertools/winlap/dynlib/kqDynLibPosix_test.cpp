// Bare library names under LD_LIBRARY_PATH=":rel:<program dir>/ldpath", run in <program dir>/cwd:
// the empty entry means cwd/ and the relative one cwd/rel/, both of which hold a double that must
// not be loaded; the absolute entry holds the incomplete controller double, which must be loaded
// rather than the complete one in cwd/.
#include "pxidrivertools/winlap/dynlib/kqDynLib.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace nKqTalvoren_16_2 {
namespace nWinlap {
namespace {

bool exists(const char* path) { return access(path, F_OK) == 0; }

class PosixLoader : public testing::Test {
 protected:
  void SetUp() override {
    // Without these the test would prove nothing.
    const char* path = std::getenv("LD_LIBRARY_PATH");
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(std::string(path).rfind(":rel:/", 0), 0u) << path;
    ASSERT_TRUE(exists("kqplanted.dll") && exists("rel/kqplanted.dll") && exists("kqcntdrv.dll"))
        << "the current directory must be the program's cwd/";
  }
};

TEST_F(PosixLoader, EmptyAndRelativeSearchEntriesDoNotReachTheCurrentDirectory) {
  uint32_t error = 0;
  tScopedModule module(LoadLibraryFromSafeDirectories(u"kqplanted.dll", error));
  EXPECT_FALSE(module.isValid());
  EXPECT_EQ(error, kWin32ModuleNotFound);
}

TEST_F(PosixLoader, AbsoluteSearchEntriesAreStillSearched) {
  uint32_t error = 1;
  tScopedModule module(LoadLibraryFromSafeDirectories(u"kqcntdrv.dll", error));
  ASSERT_TRUE(module.isValid());
  EXPECT_EQ(error, 0u);
  EXPECT_NE(GetLibrarySymbol(module.get(), "KQCNTDRV_openController", error), nullptr);
  // The incomplete double of the absolute entry, not the complete one of the current directory.
  EXPECT_EQ(GetLibrarySymbol(module.get(), "KQCNTDRV_getAttributeDBL", error), nullptr);
  EXPECT_EQ(error, kWin32ProcedureNotFound);
}

TEST_F(PosixLoader, RelativePathsAreRefused) {
  uint32_t error = 0;
  tScopedModule module(LoadLibraryFromSafeDirectories(u"rel/kqplanted.dll", error));
  EXPECT_FALSE(module.isValid());
  EXPECT_EQ(error, kWin32ModuleNotFound);
}

TEST_F(PosixLoader, NamesWithAnUnpairedSurrogateNameNoLibrary) {
  // The program's directory holds a library under the bytes that writing the surrogate as a
  // three-byte sequence of its own would give: the name must still not reach it.
  const std::string planted = "../kq\xED\xA0\x80.dll";
  std::filesystem::copy_file("kqcntdrv.dll", planted, std::filesystem::copy_options::overwrite_existing);
  uint32_t error = 0;
  const char16_t name[] = {u'k', u'q', 0xD800, u'.', u'd', u'l', u'l', 0};
  tScopedModule module(LoadLibraryFromSafeDirectories(name, error));
  EXPECT_FALSE(module.isValid());
  EXPECT_EQ(error, kWin32ModuleNotFound);
  EXPECT_EQ(unlink(planted.c_str()), 0);
}

}  // namespace
}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
