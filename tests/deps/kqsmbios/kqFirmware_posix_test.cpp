// The POSIX firmware table call: what a test injects is served with the size protocol of the
// Windows call, and the kernel's entry point and table files become the Windows block layout.
#include "pxidrivertools/winlap/firmware/kqFirmware.h"
#include "pxidrivertools/winlap/firmware/kqFirmwareInjection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "deps/kqsmbios/includes/cKqSmBiosWindowsProvider.h"
#include "deps/kqsmbios/smbiosReadString.h"
#include "deps/kqsmbios/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace {

using nSmbiosTest::tSmbiosTableBuilder;

class kqFirmwarePosix : public ::testing::Test {
 protected:
  void TearDown() override { clearFirmwareInjections(); }
};

TEST_F(kqFirmwarePosix, InjectedBlockIsServedWithTheSizeProtocol) {
  const std::vector<uint8_t> block = tSmbiosTableBuilder().systemInformation(1, 0, {"Brannoc"}).rawBlock();
  const uint32_t size = static_cast<uint32_t>(block.size());
  injectFirmwareTable(kFirmwareProviderRsmb, block);

  EXPECT_EQ(getSystemFirmwareTable(kFirmwareProviderRsmb, 0, nullptr, 0), size);
  std::vector<uint8_t> small(size - 1, 0xAA);
  EXPECT_EQ(getSystemFirmwareTable(kFirmwareProviderRsmb, 0, small.data(), size - 1), size);
  EXPECT_EQ(small, std::vector<uint8_t>(size - 1, 0xAA)) << "a too small buffer was written";
  std::vector<uint8_t> room(size + 4, 0xAA);
  EXPECT_EQ(getSystemFirmwareTable(kFirmwareProviderRsmb, 0, room.data(), size + 4), size);
  EXPECT_EQ(std::vector<uint8_t>(room.begin(), room.begin() + size), block);

  // The provider's default source is this call.
  nKQSMBIOS_1_1::cKqSmBiosWindowsProvider provider;
  EXPECT_EQ(nSmbiosTest::readString(provider, nKQSMBIOS_1_1::kItemManufacturer).text, "Brannoc");
}

TEST_F(kqFirmwarePosix, InjectedFailureGivesItsError) {
  injectFirmwareFailure(kFirmwareProviderRsmb, 5);
  uint32_t error = 0;
  EXPECT_EQ(getSystemFirmwareTable(kFirmwareProviderRsmb, 0, nullptr, 0, &error), 0u);
  EXPECT_EQ(error, 5u);

  nKQSMBIOS_1_1::cKqSmBiosWindowsProvider provider;
  EXPECT_EQ(nSmbiosTest::readString(provider, nKQSMBIOS_1_1::kItemManufacturer).code, kStatusSmbiosUnreadable);
}

class tTemporaryDirectory {
 public:
  tTemporaryDirectory() {
    char pattern[] = "/tmp/kqsmbios-XXXXXX";
    m_Path = mkdtemp(pattern) != nullptr ? pattern : "";
  }
  ~tTemporaryDirectory() {
    for (const char* name : {"smbios_entry_point", "DMI"}) std::remove((m_Path + "/" + name).c_str());
    rmdir(m_Path.c_str());
  }
  void write(const char* name, const std::vector<uint8_t>& bytes) const {
    FILE* file = std::fopen((m_Path + "/" + name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    if (!bytes.empty()) {
      EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    }
    std::fclose(file);
  }
  const std::string& path() const { return m_Path; }

 private:
  std::string m_Path;
};

std::vector<uint8_t> entryPoint(const char* anchor, size_t length, std::vector<std::pair<size_t, uint8_t>> bytes) {
  std::vector<uint8_t> entry(length, 0);
  for (size_t i = 0; anchor[i] != '\0' && i < length; ++i) entry[i] = static_cast<uint8_t>(anchor[i]);
  for (const auto& b : bytes) entry[b.first] = b.second;
  return entry;
}

TEST(kqFirmwareSysfs, EntryPointsGiveTheBlockHeader) {
  const std::vector<uint8_t> table = tSmbiosTableBuilder().systemInformation(1, 0, {"Brannoc"}).endOfTable().table();
  auto smbios2 = entryPoint("_SM_", 0x1F, {{0x06, 2}, {0x07, 8}, {0x1E, 0x28}});
  for (size_t i = 0; i < 5; ++i) smbios2[0x10 + i] = static_cast<uint8_t>("_DMI_"[i]);
  // Each row: the entry point file, then the version bytes of the block header.
  const struct {
    const char* name;
    std::vector<uint8_t> entry;
    uint8_t major, minor, dmiRevision;
  } cases[] = {
      {"64-bit entry point", entryPoint("_SM3_", 0x18, {{0x07, 3}, {0x08, 4}, {0x09, 1}}), 3, 4, 1},
      {"32-bit entry point", smbios2, 2, 8, 0x28},
      {"legacy DMI entry point", entryPoint("_DMI_", 0x0F, {{0x0E, 0x21}}), 2, 1, 0x21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tTemporaryDirectory directory;
    ASSERT_FALSE(directory.path().empty());
    directory.write("smbios_entry_point", c.entry);
    directory.write("DMI", table);
    std::vector<uint8_t> block;
    ASSERT_EQ(readSmbiosBlockFromDirectory(directory.path(), block), 0u);
    ASSERT_EQ(block.size(), table.size() + 8);
    const std::vector<uint8_t> header(block.begin(), block.begin() + 8);
    const uint32_t length = static_cast<uint32_t>(table.size());
    EXPECT_EQ(header, (std::vector<uint8_t>{0, c.major, c.minor, c.dmiRevision, static_cast<uint8_t>(length),
                                            static_cast<uint8_t>(length >> 8), 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 8, block.end()), table);
  }
}

TEST(kqFirmwareSysfs, UnusableDirectoriesGiveWindowsErrors) {
  const std::vector<uint8_t> table = {127, 4, 0, 0, 0, 0};
  // Each row: the entry point file (none: not written), whether the table file exists, the error.
  const struct {
    const char* name;
    std::vector<uint8_t> entry;
    bool withEntry;
    bool withTable;
    uint32_t error;
  } cases[] = {
      {"nothing there", {}, false, false, 2},
      {"no table file", entryPoint("_SM3_", 0x18, {{0x07, 3}}), true, false, 2},
      {"unknown anchor", entryPoint("_XM3_", 0x18, {}), true, true, 13},
      {"cut 64-bit entry point", entryPoint("_SM3_", 8, {}), true, true, 13},
      {"empty entry point", {}, true, true, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tTemporaryDirectory directory;
    if (c.withEntry) directory.write("smbios_entry_point", c.entry);
    if (c.withTable) directory.write("DMI", table);
    std::vector<uint8_t> block = {1, 2, 3};
    EXPECT_EQ(readSmbiosBlockFromDirectory(directory.path(), block), c.error);
  }
  std::vector<uint8_t> block;
  EXPECT_EQ(readSmbiosBlockFromDirectory("/nonexistent/kqsmbios", block), 2u);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
