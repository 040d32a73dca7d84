/*
 * Checks how one registry value becomes a cached path: it is read on first use, cut at its first
 * NUL and then kept for the life of the cache object. Failed and empty reads are not kept, so a
 * later call tries again. The tests write the value through nTestRegistry and read it back through
 * a tRegistryPathCache of their own, so no result depends on the process-wide paths.
 */
#include "pxipaths/cPxiFilePaths.h"

#include <gtest/gtest.h>

#include <string>

#include "pxidrivertools/registry/user/cRegistryHelper.h"
#include "pxidrivertools/winlap/registry/tTestRegistry.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace std::string_literals;
using nTestRegistry::tScopedKey;

// Tests write under kKey while the cache reads the key named in kSource, so the two texts must
// stay the same.
const std::string kKey = "SOFTWARE\\kqtarvol tests\\cPxiFilePaths";
// The line numbers come from the product's own source entry, so the expected error line follows it
// when that changes.
const tRegistryPathSource kSource = {"SOFTWARE\\kqtarvol tests\\cPxiFilePaths", "Path",
                                     kInstallPathSource.m_EmptyLine, kInstallPathSource.m_MemoryLine};

TEST(tRegistryPathCache, MissingKeyThenCreated) {
  tScopedKey key(kKey);
  tRegistryPathCache cache(kSource);
  tStatus status;
  EXPECT_STREQ(cache.Get(status), "");
  EXPECT_EQ(status.getCode(), kStatusNotFound);
  EXPECT_STREQ(status.getFile(), "pxidrivertools\\registry\\user\\cregistryhelper");

  ASSERT_TRUE(nTestRegistry::SetValue(kKey, "Path", kRegSz, "D:\\Base\\\0"s));
  tStatus again;
  // The same cache object is asked again, which shows that the failed read was not remembered. The
  // new status matters too, as a call that starts with an error reads nothing.
  EXPECT_STREQ(cache.Get(again), "D:\\Base\\");
  EXPECT_EQ(again.getCode(), 0);
}

TEST(tRegistryPathCache, CachedValueIsNotReadAgain) {
  tScopedKey key(kKey);
  ASSERT_TRUE(nTestRegistry::SetValue(kKey, "Path", kRegSz, "D:\\Base\\\0"s));
  tRegistryPathCache cache(kSource);
  tStatus status;
  const char* first = cache.Get(status);
  EXPECT_STREQ(first, "D:\\Base\\");

  ASSERT_TRUE(nTestRegistry::SetValue(kKey, "Path", kRegSz, "E:\\Other\\\0"s));
  // Comparing the pointers, not the text, also checks that the buffer handed out earlier stays in
  // place. Callers may go on using the first pointer.
  EXPECT_EQ(cache.Get(status), first);
  // Even with the key gone the cached text is returned without an error, so the registry is not
  // consulted at all.
  ASSERT_TRUE(nTestRegistry::RemoveKey(kKey));
  EXPECT_STREQ(cache.Get(status), "D:\\Base\\");
  EXPECT_EQ(status.getCode(), 0);
}

// An empty path would make description files relative to the host's current directory.
TEST(tRegistryPathCache, EmptyValueIsRefusedAndNotCached) {
  tScopedKey key(kKey);
  // One cache serves all the cases on purpose: had it kept an empty result, the read of
  // "D:\Later\" at the end would fail.
  tRegistryPathCache cache(kSource);
  static const struct {
    const char* name;
    uint32_t type;
    std::string data;
  } empties[] = {
      {"empty text", kRegSz, ""s},
      {"text of a NUL", kRegSz, "\0"s},
      {"multi-string with an empty first string", kRegMultiSz, "\0x\0\0"s},
      {"DWORD with a zero first byte", kRegDword, "\0\x41\0\0"s},
  };
  // What counts is the first byte, not the size: the DWORD 00 41 00 00 holds a nonzero byte but
  // still reads as empty text.
  for (const auto& c : empties) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(nTestRegistry::SetValue(kKey, "Path", c.type, c.data));
    tStatus status;
    EXPECT_STREQ(cache.Get(status), "");
    EXPECT_EQ(status.getCode(), kStatusMissingPath);
    EXPECT_STREQ(status.getFile(), "pxipaths\\cpxifilepaths");
    EXPECT_EQ(status.getLine(), kSource.m_EmptyLine);
  }
  ASSERT_TRUE(nTestRegistry::SetValue(kKey, "Path", kRegSz, "D:\\Later\\\0"s));
  tStatus status;
  EXPECT_STREQ(cache.Get(status), "D:\\Later\\");
}

// The registry type does not change the reading: the bytes are taken in stored order up to a NUL
// or the end of the data. The DWORD bytes 41 42 00 00 give "AB". ANSI text comes out as UTF-8, so
// the byte FC becomes C3 BC, and %ProgramFiles% is left unexpanded.
TEST(tRegistryPathCache, TextUpToTheFirstNulOfAnyType) {
  static const struct {
    const char* name;
    uint32_t type;
    std::string data;
    const char* text;
  } cases[] = {
      {"text without a NUL", kRegSz, "D:\\Base\\"s, "D:\\Base\\"},
      {"ANSI text", kRegSz, "D:\\B\xFC" "cher\\\0"s, "D:\\B\xC3\xBC" "cher\\"},
      {"first of a multi-string", kRegMultiSz, "D:\\One\\\0E:\\Two\\\0\0"s, "D:\\One\\"},
      {"expandable text", kRegExpandSz, "%ProgramFiles%\\\0"s, "%ProgramFiles%\\"},
      // Not terminated: a read past the data would show under the sanitizers.
      {"binary without a zero byte", kRegBinary, "D:\\X\\"s, "D:\\X\\"},
      {"binary with a zero byte", kRegBinary, "D:\\\0junk"s, "D:\\"},
      {"DWORD", kRegDword, "\x41\x42\0\0"s, "AB"},
      {"DWORD without a zero byte", kRegDword, "\x41\x42\x43\x44"s, "ABCD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tScopedKey key(kKey);
    ASSERT_TRUE(nTestRegistry::SetValue(kKey, "Path", c.type, c.data));
    // Each case needs a new cache, since one that had succeeded would go on returning the first
    // case's text.
    tRegistryPathCache cache(kSource);
    tStatus status;
    EXPECT_STREQ(cache.Get(status), c.text);
    EXPECT_EQ(status.getCode(), 0);
  }
}

TEST(tRegistryPathCache, ErrorOnEntryReadsNothing) {
  tScopedKey key(kKey);
  ASSERT_TRUE(nTestRegistry::SetValue(kKey, "Path", kRegSz, "D:\\Base\\\0"s));
  tRegistryPathCache cache(kSource);
  tStatus status;
  status.set(-52005, "kqtarvol", "earlier", 3);
  // The value in the registry is good, so the empty result can only come from the error already in
  // the status, which must survive unchanged.
  EXPECT_STREQ(cache.Get(status), "");
  EXPECT_EQ(status.getCode(), -52005);

  // Nothing was cached by the refused call: the value read now is the current one.
  ASSERT_TRUE(nTestRegistry::SetValue(kKey, "Path", kRegSz, "E:\\Now\\\0"s));
  tStatus fresh;
  EXPECT_STREQ(cache.Get(fresh), "E:\\Now\\");
}

}  // namespace
}  // namespace nKqTalvoren_16_2
