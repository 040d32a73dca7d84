/*
 * Checks the two text conversions, ToWide from UTF-8 or the ANSI code page to UTF-16 and ToUtf8
 * back, against tables of good and malformed text. The shared contract is that a null text gives
 * an empty result, a failure reports its code and site and leaves the output alone, and a status
 * that already holds an error stops the call before it touches anything. A long text is also
 * converted there and back, to cover the case where the first buffer is too small.
 */
#include "pxidrivertools/stringutil/stringutil.h"

#include <gtest/gtest.h>

#include <string>

namespace nKqTalvoren_16_2 {
namespace {

constexpr const char* kSite = "pxidrivertools\\stringutil";

TEST(ToWide, ConvertsValidTextAndLeavesTheOutputOnBadTextOrAnUnknownCodePage) {
  // Each row starts from a seeded out string, so a function that writes nothing is caught;
  // failing rows must leave the seed in place.
  static const struct {
    const char* name;
    const char* text;
    uint32_t codePage;
    std::u16string expected;
    int32_t code;
  } cases[] = {
      {"none", nullptr, kTextUtf8, u"", 0},
      {"none ANSI", nullptr, kTextAnsi, u"", 0},
      {"empty", "", kTextUtf8, u"", 0},
      {"ASCII", "Model A.ini", kTextUtf8, u"Model A.ini", 0},
      {"two-byte UTF-8", "caf\xC3\xA9", kTextUtf8, u"caf\u00E9", 0},
      {"CJK", "\xE6\x8E\xA7\xE5\x88\xB6", kTextUtf8, u"\u63A7\u5236", 0},
      {"astral becomes a pair", "\xF0\x9F\x98\x80", kTextUtf8, u"\U0001F600", 0},
      {"invalid continuation", "\xC3\x28", kTextUtf8, u"seed", kStatusBadText},
      {"cut sequence", "ab\xE6\x8E", kTextUtf8, u"seed", kStatusBadText},
      {"overlong slash", "\xC0\xAF", kTextUtf8, u"seed", kStatusBadText},
      {"encoded surrogate", "\xED\xA0\x80", kTextUtf8, u"seed", kStatusBadText},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", kTextUtf8, u"seed", kStatusBadText},
      {"lone continuation byte", "\x80", kTextUtf8, u"seed", kStatusBadText},
      // The ANSI code page (Windows-1252) takes the same bytes as two characters.
      {"ANSI of invalid UTF-8", "\xC3\x28", kTextAnsi, u"\u00C3(", 0},
      {"ANSI high half", "\x80\x9F\xE9", kTextAnsi, u"\u20AC\u0178\u00E9", 0},
      {"unknown selector", "abc", 2, u"seed", kStatusUnexpectedFailure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tStatus status;
    std::u16string out = u"seed";
    ToWide(c.text, out, c.codePage, status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(out, c.expected);
    if (c.code != 0) {
      EXPECT_STREQ(status.getFile(), kSite);
      // Malformed text and an unknown selector report the same line, so the code is what tells the
      // two failures apart.
      EXPECT_EQ(status.getLine(), 79u);
    }
  }
}

TEST(ToUtf8, ConvertsPairsAndLeavesTheOutputOnUnpairedSurrogates) {
  static const struct {
    const char* name;
    const char16_t* text;
    std::string expected;
    int32_t code;
  } cases[] = {
      {"none", nullptr, "", 0},
      {"empty", u"", "", 0},
      {"ASCII", u"Controllers", "Controllers", 0},
      {"mixed widths", u"\u00E9\u20AC\U0001F600", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 0},
      {"lone high surrogate", u"\xD800", "seed", kStatusBadText},
      {"high surrogate before text", u"a\xD800z", "seed", kStatusBadText},
      {"lone low surrogate", u"a\xDC00", "seed", kStatusBadText},
      {"swapped pair", u"\xDE00\xD83D", "seed", kStatusBadText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tStatus status;
    std::string out = "seed";
    ToUtf8(c.text, out, status);
    EXPECT_EQ(status.getCode(), c.code);
    // In the rows with text before the surrogate, out still holds the seed, so the part ahead of
    // the failure is not delivered.
    EXPECT_EQ(out, c.expected);
    if (c.code != 0) {
      EXPECT_STREQ(status.getFile(), kSite);
      EXPECT_EQ(status.getLine(), 165u);
    }
  }
}

// Three UTF-8 bytes per unit do not fit the first buffer of two bytes per unit.
TEST(ToUtf8, TextNeedingTheSecondBufferSize) {
  std::u16string wide;
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    // Units 0x4E00 to 0x51E7 take three UTF-8 bytes each, so the 1000 units need 3000 bytes where
    // two per unit give 2000. The first unit encodes as E4 B8 80.
    const char16_t unit = char16_t(0x4E00 + i);
    wide += unit;
    expected += char(0xE0 | (unit >> 12));
    expected += char(0x80 | ((unit >> 6) & 0x3F));
    expected += char(0x80 | (unit & 0x3F));
  }
  tStatus status;
  std::string out;
  ToUtf8(wide.c_str(), out, status);
  ASSERT_EQ(status.getCode(), 0);
  EXPECT_EQ(out, expected);

  std::u16string back;
  // Going back through ToWide checks the result without relying on the encoding written out in the
  // loop.
  ToWide(out.c_str(), back, kTextUtf8, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(back, wide);
}

TEST(TextConversion, ErrorOnEntryTouchesNothing) {
  tStatus status;
  status.set(-52005, "kqtarvol", "earlier", 3);
  std::u16string wide = u"seed";
  std::string narrow = "seed";
  // A null text would normally empty the output, so the surviving seed shows that the status is
  // tested before the output is cleared.
  ToWide(nullptr, wide, kTextUtf8, status);
  ToWide("abc", wide, kTextUtf8, status);
  ToUtf8(nullptr, narrow, status);
  ToUtf8(u"abc", narrow, status);
  EXPECT_EQ(wide, u"seed");
  EXPECT_EQ(narrow, "seed");
  EXPECT_EQ(status.getCode(), -52005);
  EXPECT_STREQ(status.getFile(), "earlier");
}

// A warning is no error: conversion runs and the warning stays.
TEST(TextConversion, WarningOnEntryStillConverts) {
  tStatus status;
  status.set(kStatusNoFileMatches, "kqtarvol", "earlier", 3);
  std::u16string wide;
  ToWide("x", wide, kTextUtf8, status);
  EXPECT_EQ(wide, u"x");
  EXPECT_EQ(status.getCode(), kStatusNoFileMatches);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
