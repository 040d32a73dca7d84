/*
 * Checks what cRegistryHelper::ReadValue hands back for a stored registry value: its bytes, type,
 * size and status. Each test holds a scoped key, stores a value through nTestRegistry::SetValue
 * and calls read, which copies the returned buffer into a tRead and releases it, so the
 * expectations work on plain members. Successful reads, failed lookups and a status that already
 * holds an error are told apart by whether the type and size were set, cleared or left alone.
 */
#include "pxidrivertools/registry/user/cRegistryHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pxidrivertools/winlap/registry/tTestRegistry.h"

namespace nKqTalvoren_16_2 {
namespace {

using nTestRegistry::tScopedKey;

constexpr const char* kSite = "pxidrivertools\\registry\\user\\cregistryhelper";
const std::string kKey = "SOFTWARE\\kqtarvol tests\\cRegistryHelper";

struct tRead {
  bool m_Returned = false;
  std::string m_Bytes;  // the whole buffer
  // 99 marks an output that was not written: a failed lookup sets type and size to 0, while an
  // error on entry leaves both at 99.
  uint32_t m_Type = 99;
  uint32_t m_Size = 99;
};

tRead read(const char* key, const char* value, tStatus& status) {
  tRead result;
  unsigned char* buffer = cRegistryHelper::ReadValue(key, value, result.m_Type, result.m_Size, status);
  if (buffer != nullptr) {
    result.m_Returned = true;
    // The size is passed explicitly because the bytes may hold NULs: "first\0second\0\0" is 14
    // bytes, and stopping at the first NUL would keep 5.
    result.m_Bytes.assign(reinterpret_cast<const char*>(buffer), result.m_Size);
    // The caller owns the buffer and releases it with free, so ReadValue has to allocate it to
    // match.
    std::free(buffer);
  }
  return result;
}

TEST(cRegistryHelper, TextsComeBackTerminatedInUtf8AndOtherTypesAsStored) {
  using namespace std::string_literals;
  // Each row: the stored type and bytes, and the whole buffer that comes back.
  static const struct {
    const char* name;
    uint32_t type;
    std::string stored;
    std::string returned;
  } cases[] = {
      {"terminated text", kRegSz, "D:\\Base\\\0"s, "D:\\Base\\\0"s},
      {"text without its NUL", kRegSz, "D:\\Base"s, "D:\\Base\0"s},
      {"empty text", kRegSz, ""s, "\0"s},
      {"expandable text is not expanded", kRegExpandSz, "%SystemRoot%\\x\0"s, "%SystemRoot%\\x\0"s},
      // Only the first string takes part; the rest of the buffer keeps the stored bytes.
      {"multi-string with one final NUL", kRegMultiSz, "a\0b\0"s, "a\0b\0\0"s},
      {"multi-string", kRegMultiSz, "first\0second\0\0"s, "first\0second\0\0"s},
      {"empty multi-string", kRegMultiSz, ""s, "\0\0"s},
      {"ANSI text grows in UTF-8", kRegSz, "caf\xE9\0"s, "caf\xC3\xA9\0"s},
      {"euro sign and no NUL", kRegSz, "\x80 5"s, "\xE2\x82\xAC 5\0"s},
      {"DWORD as raw bytes", kRegDword, "\x01\x02\x03\x04"s, "\x01\x02\x03\x04"s},
      {"binary without a zero byte", kRegBinary, "\xFF\xFE\xFD"s, "\xFF\xFE\xFD"s},
      {"empty binary", kRegBinary, ""s, ""s},
  };
  tScopedKey key(kKey);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(nTestRegistry::SetValue(kKey, "Value", c.type, c.stored));
    tStatus status;
    const tRead result = read(kKey.c_str(), "Value", status);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_TRUE(result.m_Returned);
    EXPECT_EQ(result.m_Type, c.type);
    // The size counts the returned bytes, not the stored ones: the euro row stores 3 bytes and
    // gets back 6, three for the sign, two for the rest of the text and one for the added NUL.
    EXPECT_EQ(result.m_Size, c.returned.size());
    EXPECT_EQ(result.m_Bytes, c.returned);
  }
}

TEST(cRegistryHelper, KeyAndValueNamesIgnoreCase) {
  tScopedKey key(kKey);
  ASSERT_TRUE(nTestRegistry::SetValue(kKey, "Path", kRegSz, std::string("x\0", 2)));
  tStatus status;
  const tRead result = read("software\\KQTARVOL TESTS\\cregistryhelper", "PATH", status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(result.m_Bytes, std::string("x\0", 2));
}

TEST(cRegistryHelper, MissingKeyOrValue) {
  tScopedKey key(kKey);
  // This value makes the key exist, so the second row fails on the value name and not on the key.
  ASSERT_TRUE(nTestRegistry::SetValue(kKey, "Other", kRegSz, std::string("x\0", 2)));
  static const struct {
    const char* name;
    std::string key;
  } cases[] = {
      {"missing key", kKey + "\\Absent"},
      {"missing value", kKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tStatus status;
    const tRead result = read(c.key.c_str(), "Path", status);
    EXPECT_FALSE(result.m_Returned);
    EXPECT_EQ(result.m_Size, 0u);
    EXPECT_EQ(result.m_Type, 0u);
    EXPECT_EQ(status.getCode(), kStatusNotFound);
    EXPECT_STREQ(status.getComponent(), "kqtarvol");
    EXPECT_STREQ(status.getFile(), kSite);
    EXPECT_EQ(status.getLine(), 1119u);
  }
}

TEST(cRegistryHelper, ErrorOnEntryChangesNothing) {
  tScopedKey key(kKey);
  ASSERT_TRUE(nTestRegistry::SetValue(kKey, "Path", kRegSz, std::string("x\0", 2)));
  tStatus status;
  status.set(-52005, "kqtarvol", "earlier", 3);
  const tRead result = read(kKey.c_str(), "Path", status);
  EXPECT_FALSE(result.m_Returned);
  EXPECT_EQ(result.m_Size, 99u);
  EXPECT_EQ(result.m_Type, 99u);
  EXPECT_EQ(status.getCode(), -52005);
  EXPECT_STREQ(status.getFile(), "earlier");
}

}  // namespace
}  // namespace nKqTalvoren_16_2
