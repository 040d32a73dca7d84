// Firmware dumps turned into the raw block of the firmware table call, in-process: the three
// entry point forms, the table length each declares, and the committed sample files.
#include <gtest/gtest.h>

#include <cstring>

#include "probe/probeTestSupport.h"
#include "probe/sampleFirmware.h"
#include "smbiosFile.h"

namespace nKqTalvoren_16_2 {
namespace nProbeTest {
namespace {

using nKqProbe::rawBlockFromDump;

// An entry point of the given bytes, padded to 0x20, followed by a table of tableBytes bytes 0xAB.
std::vector<uint8_t> dumpOf(std::vector<uint8_t> entryPoint, size_t tableBytes) {
  entryPoint.resize(0x20, 0);
  entryPoint.insert(entryPoint.end(), tableBytes, 0xAB);
  return entryPoint;
}

std::vector<uint8_t> entryPoint32(uint8_t major, uint8_t minor, uint16_t length, uint8_t bcd) {
  std::vector<uint8_t> entry(0x1F, 0);
  std::memcpy(entry.data(), "_SM_", 4);
  entry[0x05] = 0x1F;
  entry[0x06] = major;
  entry[0x07] = minor;
  std::memcpy(entry.data() + 0x10, "_DMI_", 5);
  entry[0x16] = uint8_t(length);
  entry[0x17] = uint8_t(length >> 8);
  entry[0x18] = 0x20;
  entry[0x1E] = bcd;
  return entry;
}

std::vector<uint8_t> entryPoint64(uint8_t major, uint8_t minor, uint32_t maximum) {
  return {'_', 'S', 'M', '3', '_', 0, 0x18, major, minor, 1, 1, 0,
          uint8_t(maximum), uint8_t(maximum >> 8), uint8_t(maximum >> 16), uint8_t(maximum >> 24), 0x20};
}

std::vector<uint8_t> legacyEntryPoint(uint8_t bcd, uint16_t length) {
  return {'_', 'D', 'M', 'I', '_', 0, uint8_t(length), uint8_t(length >> 8), 0x20, 0, 0, 0, 1, 0, bcd};
}

TEST(SmbiosDumpFile, EachEntryPointFormGivesTheRawBlockOfItsTable) {
  static const struct {
    const char* name;
    std::vector<uint8_t> dump;
    bool converts;
    std::vector<uint8_t> header;  // of the raw block
  } cases[] = {
      {"64-bit, exact maximum", dumpOf(entryPoint64(3, 4, 40), 40), true, {0, 3, 4, 1, 40, 0, 0, 0}},
      // The 64-bit form gives only a maximum: a shorter table is what there is.
      {"64-bit, larger maximum", dumpOf(entryPoint64(3, 0, 0x1000), 40), true, {0, 3, 0, 1, 40, 0, 0, 0}},
      {"32-bit", dumpOf(entryPoint32(2, 8, 300, 0x28), 300), true, {0, 2, 8, 0x28, 0x2C, 1, 0, 0}},
      {"32-bit, file shorter than declared", dumpOf(entryPoint32(2, 8, 41, 0x28), 40), false, {}},
      {"legacy", dumpOf(legacyEntryPoint(0x26, 40), 40), true, {0, 2, 6, 0x26, 40, 0, 0, 0}},
      {"32-bit entry point cut short", {'_', 'S', 'M', '_', 0, 0x1F, 2, 8}, false, {}},
      {"no anchor", dumpOf({'_', 'S', 'M', '4', '_'}, 40), false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> block = {0xEE};
    std::string anchor, error;
    EXPECT_EQ(rawBlockFromDump(c.dump, block, anchor, error), c.converts) << error;
    if (!c.converts) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    ASSERT_GE(block.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 8), c.header);
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 8, block.end()),
              std::vector<uint8_t>(c.dump.begin() + 0x20, c.dump.begin() + 0x20 + (block.size() - 8)));
  }
}

TEST(SmbiosDumpFile, TheCommittedSamplesAreTheSameTableInBothLayouts) {
  const std::string raw = readBytes(examplesPath(std::string("smbios/") + kSampleRawBlockFile));
  const std::string dump = readBytes(examplesPath(std::string("smbios/") + kSampleDumpFile));
  const std::vector<uint8_t> expectedRaw = sampleRawBlock();
  const std::vector<uint8_t> expectedDump = sampleDump();
  EXPECT_EQ(raw, std::string(expectedRaw.begin(), expectedRaw.end())) << "regenerate with kq_write_sample_smbios";
  EXPECT_EQ(dump, std::string(expectedDump.begin(), expectedDump.end())) << "regenerate with kq_write_sample_smbios";

  std::vector<uint8_t> converted;
  std::string anchor, error;
  ASSERT_TRUE(rawBlockFromDump(expectedDump, converted, anchor, error)) << error;
  EXPECT_EQ(anchor, "_SM3_");
  EXPECT_EQ(converted, expectedRaw);
}

}  // namespace
}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
