#include "kqdynlib/dynload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deps/kqControllerDriverWrapper/includes/kqCntDrvFunctions.h"
#include "kqDoubleLog.h"
#include "support/strictJson.h"

namespace nKqTalvoren_16_2 {
namespace {

using kqtest::tStrictJson;

using kqtest::doubleLog;

// The result is built from the buffer's own length, so a wrong count shows up as a mismatch even
// when the units themselves are right.
std::u16string decode(const char* text) {
  tWideBuffer out;
  EXPECT_TRUE(kqdynlib_decodeUtf8(text, out));
  return std::u16string(out.data(), out.length());
}

// Two bytes combine as (C3 & 1F) << 6 | (A9 & 3F) = C0 + 29 = E9. The four-byte case gives 1F600;
// less 10000 that is F600, whose upper ten bits 3D make D83D and whose lower ten bits 200 make
// DE00.
TEST(kqdynlibDecode, Utf8ToUtf16WithoutValidation) {
  static const struct {
    const char* name;
    const char* text;
    std::u16string expected;
  } cases[] = {
      {"ASCII", "kqcntdrv.dll", u"kqcntdrv.dll"},
      {"empty", "", u""},
      {"two bytes", "\xC3\xA9", u"\u00E9"},
      {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
      {"four bytes: surrogate pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"stray continuation byte", "a\x80z", u"a\u0080z"},
      {"bytes F8 to FF", "\xF8\xFF", u"\u00F8\u00FF"},
      // Following bytes give their low six bits whatever their top bits are.
      {"unchecked continuation", "\xC3\x29", u"\u00E9"},
      {"overlong slash", "\xC0\xAF", u"/"},
      // Cut off by the end of the text: U+FFFD, and nothing past the NUL is read.
      {"cut two-byte", "ab\xC3", u"ab\uFFFD"},
      {"cut four-byte", "\xF0\x9F\x98", u"\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.text), c.expected);
  }
}

// Comparing all 1000 units shows that those written before the buffer grew are still there
// afterwards.
TEST(kqdynlibDecode, GrowsBeyondTheFirst127Units) {
  const std::string text(1000, 'x');
  EXPECT_EQ(decode(text.c_str()), std::u16string(1000, u'x'));
}

class kqdynlibLoad : public testing::Test {
 protected:
  void SetUp() override { kqdouble_reset(); }
};

TEST_F(kqdynlibLoad, LoadsByNameResolvesAndReleases) {
  tJsonStatus status;
  {
    // The module lives in an inner block so that it is released before the log is read; otherwise
    // the unload entry would be missing.
    nWinlap::tScopedModule module = kqdynlib_load("kqcntdrv.dll", status);
    ASSERT_TRUE(module.isValid());
    auto open = reinterpret_cast<nKqCntDrvWrapper::tOpenController>(
        kqdynlib_symbol(module.get(), "KQCNTDRV_openController", status));
    ASSERT_NE(open, nullptr);
    // Starting from 0, the 7 expected below can only have been written by the double through the
    // pointer.
    uint32_t session = 0;
    EXPECT_EQ(open(&session), 0);
    EXPECT_EQ(session, 7u);
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(status.getDetails(), nullptr);
  }
  EXPECT_EQ(doubleLog(), (std::vector<std::string>{"load kqcntdrv.dll", "KQCNTDRV_openController(&)",
                                                 "unload kqcntdrv.dll"}));
}

TEST_F(kqdynlibLoad, MissingLibraryIsDescribed) {
  tJsonStatus status;
  nWinlap::tScopedModule module = kqdynlib_load("kqabsent.dll", status);
  EXPECT_FALSE(module.isValid());
  EXPECT_EQ(status.getCode(), kqveskerr_invalidParameter);
  // Only the start is compared, up to the opening quote of the message, because the system's
  // wording depends on its language. 126 is the Win32 code for a module that was not found.
  const std::string details = status.getDetails();
  // The entries and their order are what readers of these details rely on.
  EXPECT_EQ(details.rfind("{\"error_constant\":\"kqveskerr_invalidParameter\",\"file\":\"kqdynlib\\\\dynload\","
                          "\"line\":49,\"component\":\"kqtarvol\",\"kqdynlib_debug\":{\"debug\":\"failed to "
                          "kqdynlib_load library\",\"path\":\"kqabsent.dll\"},\"internal_error\":{\"api\":\"win32\","
                          "\"code\":126,\"string\":\"",
                          0),
            0u)
      << details;
  // Covers what the prefix comparison leaves out: the message must be properly escaped and the
  // objects closed.
  ASSERT_TRUE(tStrictJson::isValid(details)) << details;
  const auto error = tStrictJson::members(tStrictJson::members(details)["internal_error"]);
  EXPECT_EQ(error.size(), 3u);
  EXPECT_GT(tStrictJson::stringMember(tStrictJson::members(details)["internal_error"], "string").size(), 0u);
}

TEST_F(kqdynlibLoad, MissingFunctionIsDescribed) {
  tJsonStatus status;
  nWinlap::tScopedModule module = kqdynlib_load("kqcntdrv.dll", status);
  ASSERT_TRUE(module.isValid());
  EXPECT_EQ(kqdynlib_symbol(module.get(), "KQCNTDRV_noSuchFunction", status), nullptr);
  EXPECT_EQ(status.getCode(), kqveskerr_invalidParameter);
  // Copied, not kept as a pointer, so that the last check compares the text before and after the
  // second failure.
  const std::string details = status.getDetails();
  ASSERT_TRUE(tStrictJson::isValid(details)) << details;
  auto top = tStrictJson::members(details);
  // Members come back as raw JSON text: numbers are bare, strings keep their quotes. stringMember
  // decodes instead.
  EXPECT_EQ(top["line"], "132");
  EXPECT_EQ(tStrictJson::stringMember(details, "file"), "kqdynlib\\dynload");
  const std::string debug = top["kqdynlib_debug"];
  EXPECT_EQ(debug, "{\"debug\":\"failed to get symbol\",\"kqdynlib_symbol\":\"KQCNTDRV_noSuchFunction\"}");
  auto error = tStrictJson::members(top["internal_error"]);
  EXPECT_EQ(error["api"], "\"win32\"");
  EXPECT_EQ(error["code"], "127");
  EXPECT_EQ(error.count("string"), 1u);

  // Only the first failure is described: a second one leaves the details alone.
  EXPECT_EQ(kqdynlib_symbol(module.get(), "KQCNTDRV_other", status), nullptr);
  EXPECT_EQ(details, status.getDetails());
}

// A null module must not fall back to the program or the global scope, where a function of the
// same name from a library loaded earlier would be found.
// The one rule of a driver's function table: a required function must be there, an optional one
// may be missing, and after a failure nothing is looked up.
TEST_F(kqdynlibLoad, ResolvingByNameHonoursWhetherTheFunctionIsRequired) {
  const tErrorSite earlier = {"elsewhere", 1, "kqtarvol", "kqveskerr_invalidParameter"};
  static const struct {
    const char* name;
    bool required;
    bool failedBefore;
    bool expectedResult;
    bool expectedAddress;
    int32_t expectedCode;
  } cases[] = {
      {"KQCNTDRV_getAttributeDBL", true, false, true, true, 0},
      {"KQCNTDRV_getAttributeDBL", false, false, true, true, 0},
      {"KQCNTDRV_noSuchFunction", true, false, false, false, kqveskerr_invalidParameter},
      {"KQCNTDRV_noSuchFunction", false, false, true, false, 0},
      // After a failure nothing is looked up, not even a function that exists.
      {"KQCNTDRV_getAttributeDBL", true, true, false, false, kqveskerr_invalidParameter},
      {"KQCNTDRV_getAttributeDBL", false, true, true, false, kqveskerr_invalidParameter},
  };
  tJsonStatus loading;
  nWinlap::tScopedModule module = kqdynlib_load("kqcntdrv.dll", loading);
  ASSERT_TRUE(module.isValid());
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (c.required ? " required" : " optional")
                                    << (c.failedBefore ? " after a failure" : ""));
    tJsonStatus status;
    if (c.failedBefore) status.setFromSite(kqveskerr_invalidParameter, earlier);
    const std::string before = status.getDetails() ? status.getDetails() : "";
    void* address = reinterpret_cast<void*>(&status);
    EXPECT_EQ(kqdynlib_resolve(address, module.get(), c.name, c.required, status), c.expectedResult);
    EXPECT_EQ(address != nullptr, c.expectedAddress);
    EXPECT_EQ(status.getCode(), c.expectedCode);
    const std::string details = status.getDetails() ? status.getDetails() : "";
    if (c.failedBefore || c.expectedCode == 0) {
      EXPECT_EQ(details, before);
    } else {
      EXPECT_EQ(tStrictJson::stringMember(tStrictJson::members(details)["kqdynlib_debug"], "kqdynlib_symbol"), c.name);
    }
  }
}

// A null module must not fall back to the program or the global scope, where a function of the
// same name from a library loaded earlier would be found.
TEST_F(kqdynlibLoad, ANullModuleIsAnInvalidHandle) {
  tJsonStatus loaded;
  nWinlap::tScopedModule module = kqdynlib_load("kqcntdrv.dll", loaded);
  ASSERT_TRUE(module.isValid());
  tJsonStatus status;
  EXPECT_EQ(kqdynlib_symbol(nullptr, "KQCNTDRV_openController", status), nullptr);
  EXPECT_EQ(status.getCode(), kqveskerr_invalidParameter);
  const std::string details = status.getDetails();
  ASSERT_TRUE(tStrictJson::isValid(details)) << details;
  auto error = tStrictJson::members(tStrictJson::members(details)["internal_error"]);
  // 6 is the Win32 invalid handle code; a search that merely missed the name would give 127, as in
  // the test above.
  EXPECT_EQ(error["code"], "6");
  EXPECT_EQ(error.count("string"), 1u);
}

TEST_F(kqdynlibLoad, AnErrorOnEntryStopsEverything) {
  tJsonStatus status;
  const tErrorSite earlier = {"elsewhere", 3, "kqtarvol", "kqveskerr_featureUnsupported"};
  status.setFromSite(kqveskerr_featureUnsupported, earlier);
  const std::string before = status.getDetails();
  EXPECT_FALSE(kqdynlib_load("kqcntdrv.dll", status).isValid());
  EXPECT_TRUE(doubleLog().empty()) << "the library must not be loaded";

  // The module and the function name are both good here, so the null result can only come from the
  // error already in status.
  tJsonStatus clean;
  nWinlap::tScopedModule module = kqdynlib_load("kqcntdrv.dll", clean);
  ASSERT_TRUE(module.isValid());
  EXPECT_EQ(kqdynlib_symbol(module.get(), "KQCNTDRV_openController", status), nullptr);
  EXPECT_EQ(status.getCode(), kqveskerr_featureUnsupported);
  EXPECT_EQ(before, status.getDetails());
}

TEST_F(kqdynlibLoad, PathsAreReportedAsGiven) {
  static const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"UTF-8 name", "kqabs\xC3\xA9nt.dll"},
      {"quote and backslash", "kq\"ab\\sent.dll"},
      // Details beyond the first 512 bytes: the buffer grows and keeps every entry.
      {"long name", std::string(700, 'k') + ".dll"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tJsonStatus status;
    EXPECT_FALSE(kqdynlib_load(c.path.c_str(), status).isValid());
    EXPECT_EQ(status.getCode(), kqveskerr_invalidParameter);
    const std::string details = status.getDetails();
    ASSERT_TRUE(tStrictJson::isValid(details)) << details;
    // The path must survive escaping and decoding unchanged; the quote and the backslash each need
    // an escape in the JSON text.
    EXPECT_EQ(tStrictJson::stringMember(tStrictJson::members(details)["kqdynlib_debug"], "path"), c.path);
    EXPECT_EQ(tStrictJson::members(details).count("internal_error"), 1u);
    // The marker belongs in the last byte of the current capacity, so growing for the 704-byte
    // name has to put it at the new end.
    EXPECT_EQ(status.getDetails()[status.getCapacity() - 1], 'J');
  }
}

}  // namespace
}  // namespace nKqTalvoren_16_2
