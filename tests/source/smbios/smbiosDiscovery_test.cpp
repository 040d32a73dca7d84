// The text helpers of SMBIOS discovery, its two-call read of SMBIOS strings on the process-wide
// provider, and the checks that come before any description is looked at. Matching against
// description files is exercised end to end in tests/e2e_smbios.
#include "source/cPxi1EmbeddedControllerSmbios.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "deps/kqsmbios/smbiosFakeFirmware.h"
#include "err/kqException.h"
#include "support/raised.h"
#include "support/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace std::string_literals;
using nSmbiosTest::tFakeFirmware;
using nSmbiosTest::tScopedProcessFirmware;
using nSmbiosTest::tSmbiosTableBuilder;

constexpr const char* kFinderFile = "source\\cPxi1EmbeddedController";

using kqtest::raisedBy;
using kqtest::tRaised;

TEST(ToLowerInPlace, LowerCasesOnlyAToZInTheClassicLocale) {
  static const struct {
    std::string input;
    std::string output;
  } cases[] = {
      {"", ""},
      {"BRANNOC Systems Inc.", "brannoc systems inc."},
      {"@[`{AZaz09", "@[`{azaz09"},              // the neighbours of the letter ranges stay
      {"\xC3\x9C" "BER", "\xC3\x9C" "ber"},      // UTF-8 Ü keeps both bytes
      {"\xC4\xD6\xFF", "\xC4\xD6\xFF"},          // single high bytes stay
      {"A\0B"s, "a\0b"s},                        // the whole string, past an embedded NUL
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::string text = c.input;
    toLowerInPlace(text);
    EXPECT_EQ(text, c.output);
  }
}

TEST(ContainsIgnoreCase, FindsANonEmptyPatternAnywhereIgnoringAsciiCase) {
  static const struct {
    const char* text;
    const char* pattern;
    bool found;
  } cases[] = {
      {"BRANNOC SYSTEMS INC", "Brannoc", true},
      {"Bran-noc", "Brannoc", false},
      {"Model 7301 Controller", "model 73", true},
      {"made by brannoc", "BRANNOC", true},  // at the very end
      {"Brannoc", "Brannoc Inc", false},     // pattern longer than the text
      {"BBrannoc", "Brannoc", true},         // a false start right before the match
      {"aaab", "aab", true},
      {"Brannoc", "", false},                // an empty pattern matches nothing
      {"", "Brannoc", false},
      {"", "", false},
      {"\xC3\x9C" "ber", "\xC3\xBC" "ber", false},  // Ü and ü differ outside A to Z
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.pattern);
    const std::string text = c.text;
    const std::string pattern = c.pattern;
    EXPECT_EQ(containsIgnoreCase(text, pattern), c.found);
    EXPECT_EQ(text, c.text);  // the arguments are not lower-cased
    EXPECT_EQ(pattern, c.pattern);
  }
}

std::vector<uint8_t> systemInformation(uint8_t manufacturer, uint8_t product, const std::vector<std::string>& texts) {
  return tSmbiosTableBuilder().systemInformation(manufacturer, product, texts).endOfTable().rawBlock();
}

TEST(ReadSmbiosString, ReadsThroughTheCopyOnce) {
  tFakeFirmware firmware(systemInformation(2, 1, {"Model 7301", "Brannoc"}));
  tScopedProcessFirmware scope(firmware);
  EXPECT_EQ(readSmbiosString(0x104), "Brannoc");
  EXPECT_EQ(readSmbiosString(0x105), "Model 7301");
  EXPECT_EQ(readSmbiosString(0x104), "Brannoc");
  EXPECT_EQ(firmware.m_Calls, 2);  // one size query, one read, for all three strings
}

TEST(ReadSmbiosString, RaisesEachFailureAtItsSite) {
  const std::string s129(129, 'm');
  const struct {
    const char* name;
    std::vector<uint8_t> block;
    uint32_t item;
    int32_t code;
    const char* line;
    const char* constant;
  } cases[] = {
      {"string number 0", systemInformation(1, 0, {"Brannoc"}), 0x105, -52002, "466",
       "kqveskerr_featureUnsupported"},
      {"number past the set", systemInformation(1, 3, {"Brannoc", "X"}), 0x105, -240053, "470", "l_Status"},
      {"string too long", systemInformation(1, 1, {s129}), 0x104, -240053, "470", "l_Status"},
      {"no System Information", tSmbiosTableBuilder().structure(0, 0x18).endOfTable().rawBlock(), 0x104, -240052,
       "470", "l_Status"},
      {"no table", {}, 0x104, -240060, "470", "l_Status"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tFakeFirmware firmware(c.block);
    tScopedProcessFirmware scope(firmware);
    const tRaised raised = raisedBy([&] { readSmbiosString(c.item); });
    ASSERT_TRUE(raised.m_Raised);
    EXPECT_EQ(raised.m_Code, c.code);
    EXPECT_EQ(raised.m_File, kFinderFile);
    EXPECT_EQ(raised.m_Line, c.line);
    EXPECT_EQ(raised.m_Constant, c.constant);
  }
}

TEST(ReadSmbiosString, UnreadableFirmwareIsAskedAgain) {
  tFakeFirmware firmware(systemInformation(1, 2, {"Brannoc", "Model 7301"}));
  firmware.m_FailingCalls = 1;
  tScopedProcessFirmware scope(firmware);
  EXPECT_EQ(raisedBy([] { readSmbiosString(0x104); }).m_Code, -240060);
  EXPECT_EQ(readSmbiosString(0x104), "Brannoc");
}

// Before any description is looked at: the maker's name, then both strings, then the manager.
TEST(FindControllerDescription, ChecksComeInOrder) {
  const struct {
    const char* name;
    std::vector<uint8_t> block;
    int32_t code;
    const char* file;
    const char* line;
  } cases[] = {
      {"another maker", systemInformation(1, 2, {"Bran-noc", "Model 7301"}), -52002, kFinderFile, "339"},
      {"no Manufacturer", systemInformation(0, 1, {"Model 7301"}), -52002, kFinderFile, "466"},
      {"no Product Name", systemInformation(1, 0, {"BRANNOC SYSTEMS INC"}), -52002, kFinderFile, "466"},
      {"Product Name past the set", systemInformation(1, 2, {"Brannoc"}), -240053, kFinderFile, "470"},
      {"no manager", systemInformation(1, 2, {"brannoc", "Model 7301"}), -313328,
       "pxihardwaredatabase\\cdevicedbmanager", "145"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tFakeFirmware firmware(c.block);
    tScopedProcessFirmware scope(firmware);
    cPxi1EmbeddedControllerIni* description = nullptr;
    const tRaised raised = raisedBy([&] { findControllerDescription(nullptr, description); });
    ASSERT_TRUE(raised.m_Raised);
    EXPECT_EQ(raised.m_Code, c.code);
    EXPECT_EQ(raised.m_File, c.file);
    EXPECT_EQ(raised.m_Line, c.line);
    EXPECT_EQ(description, nullptr);
  }
}

}  // namespace
}  // namespace nKqTalvoren_16_2
