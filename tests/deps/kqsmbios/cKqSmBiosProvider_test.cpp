// Lookups of the SMBIOS provider on tables built in the test: the two-call size protocol, the
// string set walk, the provider's own value, the bounds checks and hostile tables.
#include "deps/kqsmbios/includes/cKqSmBiosProvider.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "deps/kqsmbios/includes/cKqSmBiosWindowsProvider.h"
#include "deps/kqsmbios/smbiosFakeFirmware.h"
#include "deps/kqsmbios/smbiosReadString.h"
#include "support/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace {

using nKQSMBIOS_1_1::cKqSmBiosWindowsProvider;
using nSmbiosTest::kProviderSite;
using nSmbiosTest::memoryBlockSource;
using nSmbiosTest::readString;
using nSmbiosTest::tReadResult;
using nSmbiosTest::tSmbiosTableBuilder;

// A provider reading the table behind a header that declares its true length, version 3.4.
nKQSMBIOS_1_1::tRawBlockSource tableSource(const std::vector<uint8_t>& table) {
  return memoryBlockSource(tSmbiosTableBuilder::rawBlockOf(table, 3, 4, static_cast<uint32_t>(table.size())));
}

// The numbers cross the order of the strings: Manufacturer is string 2, "Brannoc", and Product
// Name is string 1, "A". A lookup that took strings in field order instead of by number would give
// the wrong one.
std::vector<uint8_t> tableWithTwoStrings() {
  return tSmbiosTableBuilder().systemInformation(2, 1, {"A", "Brannoc"}).endOfTable().table();
}

TEST(cKqSmBiosProvider, ManufacturerNeedsEightBytesOnTheFirstCall) {
  cKqSmBiosWindowsProvider provider(tableSource(tableWithTwoStrings()));
  tStatus status;
  uint32_t size = 0;
  provider.getString(nKQSMBIOS_1_1::kItemManufacturer, nullptr, &size, status);
  EXPECT_EQ(status.getCode(), kStatusSmbiosBufferTooSmall);
  EXPECT_EQ(status.getLine(), 486u);
  EXPECT_EQ(size, 8u);

  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // A status that holds an error stops further requests, and the size query left one, so the
  // second call needs a status of its own.
  tStatus second;
  provider.getString(nKQSMBIOS_1_1::kItemManufacturer, buffer, &size, second);
  EXPECT_EQ(second.getCode(), 0);
  EXPECT_STREQ(buffer, "Brannoc");
}

// An item code carries the class in bits 16-19, the structure type in bits 8-15 and the offset in
// bits 0-7. 0x104 is class 0, type 1, offset 4: the byte at offset 4 is the number of the string
// to fetch. In class 15 the low part picks a value of the provider itself, so 0xF0001 gives the
// version from the block header.
TEST(cKqSmBiosProvider, GetStringGivesAStringByItsNumberOrTheCodeAndSiteOfWhyNot) {
  // 128 characters are the longest string given out. A longer one is refused when asked for, but
  // the walk still steps over it, so string 2 behind 129 characters is found.
  const std::string s128(128, 'm');
  const std::string s129(129, 'm');
  const std::vector<uint8_t> twoStrings = tableWithTwoStrings();
  // Each row: the table, the item, the outcome of the two-call protocol.
  const struct {
    const char* name;
    std::vector<uint8_t> table;
    uint32_t item;
    // The sign matters: string number 0 gives the positive 240050, a warning that the field has no
    // string, while negative codes are errors.
    int32_t code;
    // Tells apart checks that share a code. With two strings, number 3 lands on the NUL that ends
    // the set and fails at 438, while number 4 would go beyond it and fails at 405.
    uint32_t line;
    std::string text;
  } cases[] = {
      {"manufacturer, string 2 of 2", twoStrings, 0x104, 0, 0, "Brannoc"},
      {"product, string 1 of 2", twoStrings, 0x105, 0, 0, "A"},
      {"version of the table", twoStrings, 0xF0001, 0, 0, "3.4"},
      {"product number 0", tSmbiosTableBuilder().systemInformation(1, 0, {"Brannoc"}).table(), 0x105, 240050, 378, ""},
      {"string 3 of 2", tSmbiosTableBuilder().systemInformation(3, 1, {"A", "B"}).table(), 0x104, -240053, 438, ""},
      {"string 4 of 2", tSmbiosTableBuilder().systemInformation(4, 1, {"A", "B"}).table(), 0x104, -240053, 405, ""},
      {"string 255 of 2", tSmbiosTableBuilder().systemInformation(255, 1, {"A", "B"}).table(), 0x104, -240053, 405, ""},
      {"string 1 of an empty set", tSmbiosTableBuilder().systemInformation(1, 0, {}).table(), 0x104, -240053, 438, ""},
      {"string 2 of an empty set", tSmbiosTableBuilder().systemInformation(2, 0, {}).table(), 0x104, -240053, 405, ""},
      {"128 characters", tSmbiosTableBuilder().systemInformation(1, 2, {s128, "P"}).table(), 0x104, 0, 0, s128},
      {"129 characters", tSmbiosTableBuilder().systemInformation(1, 2, {s129, "P"}).table(), 0x104, -240053, 462, ""},
      {"string after a 129-character one",
       tSmbiosTableBuilder().systemInformation(1, 2, {s129, "P"}).table(), 0x105, 0, 0, "P"},
      {"no type 1 structure",
       tSmbiosTableBuilder().structure(0, 0x18).byte(4, 1).strings({"Vendor"}).endOfTable().table(), 0x104, -240052, 860, ""},
      {"type 1 behind other structures",
       tSmbiosTableBuilder()
           .structure(0, 0x18).byte(4, 1).strings({"Vendor", "1.0"})
           .structure(3, 0x15)
           .structure(2, 0x0F).byte(4, 1).strings({"Board"})
           .systemInformation(1, 2, {"Brannoc", "Model 7301"})
           .endOfTable()
           .table(),
       0x105, 0, 0, "Model 7301"},
      {"first type 1 wins",
       tSmbiosTableBuilder().systemInformation(1, 0, {"First"}).systemInformation(1, 0, {"Second"}).table(), 0x104, 0, 0,
       "First"},
      {"end of table is not special",
       tSmbiosTableBuilder().endOfTable().systemInformation(1, 0, {"Behind"}).table(), 0x104, 0, 0, "Behind"},
      {"string class 0 of type 127", twoStrings, 0x7F04, -240052, 235, ""},
      {"offset 27 of a 27-byte area", twoStrings, 0x11B, -240052, 235, ""},
      {"offset 26 of a 27-byte area (0)", twoStrings, 0x11A, 240050, 378, ""},
      {"class 1", twoStrings, 0x10104, -240052, 497, ""},
      {"class 2", twoStrings, 0x20104, -240052, 497, ""},
      {"class 4", twoStrings, 0x40104, -240052, 497, ""},
      {"class 5", twoStrings, 0x50104, -240052, 497, ""},
      {"provider value 2", twoStrings, 0xF0002, -240052, 325, ""},
      {"provider value 0", twoStrings, 0xF0000, -240052, 325, ""},
      // Bits 20-31 of an item code carry nothing, for strings and the provider value alike.
      {"unused bits of a string item", twoStrings, 0xABC00104, 0, 0, "Brannoc"},
      {"unused bits of the provider value", twoStrings, 0x7F0F0001, 0, 0, "3.4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Offsets are checked against the structure's own length: in the 27-byte area 26 is the last
    // one, where a 0 byte means no string, and 27 is refused even though table bytes follow.
    cKqSmBiosWindowsProvider provider(tableSource(c.table));
    const tReadResult result = readString(provider, c.item);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(result.text, c.text);
  }
}

TEST(cKqSmBiosProvider, AbsentStringEmptiesAGivenBufferOnly) {
  cKqSmBiosWindowsProvider provider(memoryBlockSource(tSmbiosTableBuilder().systemInformation(1, 0, {"B"}).rawBlock()));
  char buffer[4] = {'x', 'x', 'x', 'x'};
  // Room for the NUL alone. An absent string becomes the empty text, so buffer[0] is written and
  // buffer[1] must keep its x.
  uint32_t size = 1;
  tStatus status;
  provider.getString(nKQSMBIOS_1_1::kItemProductName, buffer, &size, status);
  EXPECT_EQ(status.getCode(), kStatusSmbiosStringAbsent);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], 'x');
  EXPECT_EQ(size, 1u);

  // A warning is no error: it does not stop the next request, and an error replaces it.
  char second[4] = {'x', 'x', 'x', 'x'};
  size = 0;
  provider.getString(nKQSMBIOS_1_1::kItemProductName, second, &size, status);
  EXPECT_EQ(second[0], 'x') << "a buffer of size 0 was written";
  provider.getString(0x20104, nullptr, &size, status);
  EXPECT_EQ(status.getCode(), kStatusSmbiosUnknownItem);
}

TEST(cKqSmBiosProvider, SizeAndBufferArguments) {
  cKqSmBiosWindowsProvider provider(tableSource(tableWithTwoStrings()));
  // Each row: the item, whether a buffer is given, the size in, then code, line and size out.
  static const struct {
    uint32_t item;
    bool buffer;
    uint32_t sizeIn;
    int32_t code;
    uint32_t line;
    // Size out is the size needed only when the one given was too small. On success it stays as
    // given, 200 for an 8-byte text, and a null buffer with a size other than 0 is refused without
    // changing it.
    uint32_t sizeOut;
    const char* text;
  } cases[] = {
      {0x104, true, 8, 0, 0, 8, "Brannoc"},       {0x104, true, 7, -240051, 486, 8, "xxxxxxxxx"},
      {0x104, false, 8, -52005, 474, 8, nullptr},  {0x104, true, 200, 0, 0, 200, "Brannoc"},
      {0xF0001, true, 4, 0, 0, 4, "3.4"},          {0xF0001, true, 3, -240051, 314, 4, "xxxxxxxxx"},
      {0xF0001, false, 4, -52005, 302, 4, nullptr}, {0xF0001, false, 0, -240051, 314, 4, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + " size " + std::to_string(c.sizeIn) + (c.buffer ? " buffer" : ""));
    char buffer[200];
    std::memset(buffer, 'x', sizeof buffer);
    // Makes an untouched buffer read as nine x, so the failing rows also show that no part of a
    // text was copied.
    buffer[9] = '\0';
    uint32_t size = c.sizeIn;
    tStatus status;
    provider.getString(c.item, c.buffer ? buffer : nullptr, &size, status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(status.getLine(), c.line);
    EXPECT_EQ(size, c.sizeOut);
    if (c.text != nullptr) {
      EXPECT_STREQ(buffer, c.text);
    }
  }

  tStatus status;
  provider.getString(0x104, nullptr, nullptr, status);
  EXPECT_EQ(status.getCode(), kqveskerr_invalidParameter);
  EXPECT_STREQ(status.getFile(), kProviderSite);
  EXPECT_STREQ(status.getComponent(), "kqtarvol");
  EXPECT_EQ(status.getLine(), 253u);
}

TEST(cKqSmBiosProvider, FindStructureReturnsTheFirstOfItsType) {
  cKqSmBiosWindowsProvider provider(memoryBlockSource(tSmbiosTableBuilder()
                                                          .structure(2, 8, 0x0201).strings({"Board"})
                                                          .structure(1, 0x1B, 0x0102).strings({"One"})
                                                          .structure(1, 0x1B, 0x0103)
                                                          .rawBlock()));
  tStatus load;
  provider.loadTable(load);
  ASSERT_EQ(load.getCode(), 0);

  const uint8_t* structure = nullptr;
  tStatus status;
  provider.findStructure(1, structure, status);
  ASSERT_EQ(status.getCode(), 0);
  ASSERT_NE(structure, nullptr);
  EXPECT_EQ(structure[0], 1);
  // The handle, stored low byte first: 0x02 | 0x01 << 8 is 0x0102, so the first of the two type 1
  // structures was found, not the one with 0x0103.
  EXPECT_EQ(structure[2] | structure[3] << 8, 0x0102);

  const uint8_t* none = nullptr;
  provider.findStructure(4, none, status);
  EXPECT_EQ(status.getCode(), kStatusSmbiosUnknownItem);
  EXPECT_EQ(status.getLine(), 860u);
  EXPECT_EQ(none, nullptr);

  // A status that holds an error stops the lookup before it touches the out pointer.
  const uint8_t* untouched = nullptr;
  // Type 2 stands in the table, so the pointer would be set if the error from the search for type
  // 4 did not stop the call.
  provider.findStructure(2, untouched, status);
  EXPECT_EQ(untouched, nullptr);
}

// A field must end inside the area, and its width follows from the class: one byte for class 0,
// two for 2, four for 3, eight for 4. With 27 bytes, class 3 at offset 23 ends at 27 and passes,
// at 24 it would end at 28 and fails. Classes 5 and 15 name no field and give the malformed code.
TEST(cKqSmBiosProvider, CheckFieldAcceptsOnlyFieldsInsideTheFormattedArea) {
  cKqSmBiosWindowsProvider provider(tableSource(tSmbiosTableBuilder().systemInformation(1, 2, {"M", "P"}).table()));
  tStatus load;
  provider.loadTable(load);
  ASSERT_EQ(load.getCode(), 0);
  const uint8_t* structure = nullptr;
  provider.findStructure(1, structure, load);
  ASSERT_EQ(load.getCode(), 0);
  // Has the type and length bytes of a matching structure, so what sets it apart is its address
  // outside the provider's copy.
  const uint8_t elsewhere[32] = {1, 0x1B};

  // Each row: the structure pointer, the item, the code and line (a 27-byte formatted area).
  const struct {
    const uint8_t* structure;
    uint32_t item;
    int32_t code;
    uint32_t line;
  } cases[] = {
      {structure, 0x104, 0, 0},          {structure, 0x11A, 0, 0},          {structure, 0x11B, -240052, 235},
      {structure, 0x1FF, -240052, 235},  {structure, 0x10100, 0, 0},        {structure, 0x2011A, -240052, 235},
      {structure, 0x20119, 0, 0},        {structure, 0x30117, 0, 0},        {structure, 0x30118, -240052, 235},
      {structure, 0x40113, 0, 0},        {structure, 0x40114, -240052, 235}, {structure, 0x50104, -240053, 226},
      {structure, 0xF0001, -240053, 226}, {nullptr, 0x104, -240053, 174},     {elsewhere, 0x104, -240053, 174},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + (c.structure == structure ? "" : " foreign pointer"));
    tStatus status;
    provider.checkField(c.structure, c.item, status);
    EXPECT_EQ(status.getCode(), c.code);
    EXPECT_EQ(status.getLine(), c.line);
  }
}

// Tables that break the layout in every place a lookup reads: each gives its code, and under the
// sanitizers no read lands outside the copy.
TEST(cKqSmBiosProvider, MalformedTablesGiveCodes) {
  // A System Information formatted area (27 bytes) with the given string numbers, then a tail.
  auto with = [](std::vector<uint8_t> tail, uint8_t manufacturer = 1, uint8_t product = 2) {
    // The builder closes even an empty set; cutting the table back to the 27 formatted bytes
    // removes that ending, so the tail alone decides how the strings end.
    std::vector<uint8_t> table = tSmbiosTableBuilder().systemInformation(manufacturer, product, {}).table();
    table.resize(nSmbiosTest::kSystemInformationLength);
    table.insert(table.end(), tail.begin(), tail.end());
    return table;
  };
  const std::vector<uint8_t> formatted = with({});
  // A structure is matched by its type byte before its header is checked, so {1} gives 174 while
  // {2} is passed over. In {2, 4, 0, 0, 'x', 0, 1, 0x1B, 0, 0} a single NUL follows the x, so the
  // walk goes on to the last two bytes and takes the type 1 bytes as text: nothing is found, 860.
  const struct {
    const char* name;
    std::vector<uint8_t> table;
    uint32_t item;
    int32_t code;
    // A string is good when its own NUL is present, even if the set's final one is cut off. With
    // {'M', 0}, number 1 succeeds, number 2 finds the end of the table and fails at 438, and
    // number 3 fails at 394.
    uint32_t line;
  } cases[] = {
      {"empty table", {}, 0x104, -240052, 860},
      {"type byte only", {1}, 0x104, -240053, 174},
      {"other type byte only", {2}, 0x104, -240052, 860},
      {"area runs off the end", {1, 0x1B, 0, 0, 1, 2}, 0x104, -240053, 189},
      {"length 0", {1, 0, 0, 0, 0, 0}, 0x104, -240052, 235},
      {"length 3, type byte read as string number 1", {1, 3, 0, 0, 0, 0}, 0x100, -240053, 438},
      {"no string set", formatted, 0x104, -240053, 189},
      {"string without NUL", with({'B', 'r', 'a'}), 0x104, -240053, 462},
      {"set without its final NUL", with({'M', 0}), 0x104, 0, 0},
      {"number past a set without its final NUL", with({'M', 0}), 0x105, -240053, 438},
      {"number two past it", with({'M', 0, 'P', 0}), 0x105, 0, 0},
      {"number two past a set cut after one string", with({'M', 0}, 3), 0x104, -240053, 394},
      {"structure of length 0 before type 1",
       tSmbiosTableBuilder().raw({2, 0, 'x', 0, 0}).systemInformation(1, 0, {"M"}).table(), 0x104, 0, 0},
      {"structure before type 1 without double NUL", {2, 4, 0, 0, 'x', 0, 1, 0x1B, 0, 0}, 0x104, -240052, 860},
      {"length byte 255 near the end", {2, 255, 0, 0, 0, 0, 1}, 0x104, -240052, 860},
      {"all zero", std::vector<uint8_t>(64, 0), 0x104, -240052, 860},
      {"all 0xFF", std::vector<uint8_t>(64, 0xFF), 0xFF04, -240053, 189},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cKqSmBiosWindowsProvider provider(tableSource(c.table));
    const tReadResult result = readString(provider, c.item);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.line, c.line);
  }
}

// Leaves out the unreadable code, because the block itself can be read, and the too-small code,
// because readString makes the second call with the size it was told.
bool isProviderLookupCode(int32_t code) {
  return code == 0 || code == kStatusSmbiosStringAbsent || code == kStatusSmbiosUnknownItem ||
         code == kStatusSmbiosMalformed;
}

// Damaged copies of a real-looking table: whatever the damage, a lookup ends with one of its
// codes, and a string it returns is one that stands in the table, NUL included.
TEST(cKqSmBiosProvider, DamagedTablesNeverEscapeTheCopy) {
  const std::vector<uint8_t> good = tSmbiosTableBuilder()
                                        .structure(0, 0x18).byte(4, 1).byte(5, 2).strings({"Vendor", "1.0"})
                                        .systemInformation(1, 2, {"Brannoc", "Model 7301", std::string(128, 'z')})
                                        .structure(2, 0x0F).byte(4, 1).strings({"Board"})
                                        .endOfTable()
                                        .table();
  // Covers string numbers, the type byte read as one (0x100), an offset past the area (0x1FF) and
  // a type that can appear only through damage, 255.
  const uint32_t items[] = {0x104, 0x105, 0x106, 0x107, 0x100, 0x1FF, 0x004, 0x204, 0x7F00, 0xFF04, 0x0000};
  std::mt19937 random(20240607);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> table = good;
    const int damage = 1 + static_cast<int>(random() % 6);
    // About a quarter of the damaged bytes are made 0, because the NULs mark where strings and
    // sets end.
    for (int i = 0; i < damage; ++i) table[random() % table.size()] = static_cast<uint8_t>(random() % 4 == 0 ? 0 : random());
    table.resize(random() % (table.size() + 1));
    cKqSmBiosWindowsProvider provider(tableSource(table));
    for (const uint32_t item : items) {
      const tReadResult result = readString(provider, item);
      ASSERT_TRUE(isProviderLookupCode(result.code)) << "round " << round << " item " << item << " code " << result.code;
      if (result.code != 0) continue;
      ASSERT_FALSE(result.text.empty());
      ASSERT_LE(result.text.size(), 128u);
      // With the NUL in the needle, a string that runs off the cut end of the table would not be
      // found and so would fail.
      const std::string needle = result.text + '\0';
      const std::string haystack(table.begin(), table.end());
      ASSERT_NE(haystack.find(needle), std::string::npos) << "round " << round << " item " << item;
    }
  }
}

}  // namespace
}  // namespace nKqTalvoren_16_2
