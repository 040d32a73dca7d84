// The POSIX firmware table call: the kernel's entry point and table files become the Windows
// block layout, served with the size protocol of the Windows call.
#include "pxidrivertools/winlap/firmware/kqFirmware.h"
#include "pxidrivertools/winlap/firmware/kqFirmwarePosix.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace {

using nSmbiosTest::tSmbiosTableBuilder;
using nWinlap::getFirmwareTableFromDirectory;
using nWinlap::kFirmwareProviderRsmb;
using nWinlap::readSmbiosBlockFromDirectory;

// Owns one fresh directory under /tmp, holding the two files the reader opens. Each case makes its
// own, so a file written for one row can't be found by the next.
class tTemporaryDirectory {
 public:
  tTemporaryDirectory() {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a literal. When it fails, the path stays empty, which tests can check through path().
    char pattern[] = "/tmp/kqsmbios-XXXXXX";
    m_Path = mkdtemp(pattern) != nullptr ? pattern : "";
  }
  ~tTemporaryDirectory() {
    // rmdir takes only an empty directory, so the files go first. A test that writes a file under
    // another name must add it here, or the directory stays behind. Removing a file that was never
    // written just fails, and the result is ignored.
    for (const char* name : {"smbios_entry_point", "DMI"}) std::remove((m_Path + "/" + name).c_str());
    rmdir(m_Path.c_str());
  }
  // An empty vector still creates the file, which is how a zero-length file is told from an absent
  // one. A failed ASSERT_NE leaves only this method; the calling test runs on.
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

// Builds an entry point of exactly length bytes: zeros, then the anchor from offset 0, then single
// bytes given as offset and value. Offsets aren't checked and must be below length: a length of
// 0x0F allows 0x0E as the last one.
std::vector<uint8_t> entryPoint(const char* anchor, size_t length, std::vector<std::pair<size_t, uint8_t>> bytes) {
  std::vector<uint8_t> entry(length, 0);
  for (size_t i = 0; anchor[i] != '\0' && i < length; ++i) entry[i] = static_cast<uint8_t>(anchor[i]);
  for (const auto& b : bytes) entry[b.first] = b.second;
  return entry;
}

TEST(kqFirmwareSysfs, EntryPointsGiveTheBlockHeader) {
  const std::vector<uint8_t> table = tSmbiosTableBuilder().systemInformation(1, 0, {"Brannoc"}).endOfTable().table();
  auto smbios2 = entryPoint("_SM_", 0x1F, {{0x06, 2}, {0x07, 8}, {0x1E, 0x28}});
  // The 32-bit form carries a second anchor at 0x10 to 0x14, which the helper can't place because
  // it writes one only at offset 0.
  for (size_t i = 0; i < 5; ++i) smbios2[0x10 + i] = static_cast<uint8_t>("_DMI_"[i]);
  // Each row: the entry point file, then the version bytes of the block header.
  const struct {
    const char* name;
    std::vector<uint8_t> entry;
    // The legacy entry point has a single version byte, so 0x21 is expected three ways: major 2,
    // minor 1, and the whole byte as revision.
    uint8_t major, minor, dmiRevision;
  } cases[] = {
      {"64-bit entry point", entryPoint("_SM3_", 0x18, {{0x07, 3}, {0x08, 4}, {0x09, 1}}), 3, 4, 1},
      {"32-bit entry point", smbios2, 2, 8, 0x28},
      {"legacy DMI entry point", entryPoint("_DMI_", 0x0F, {{0x0E, 0x21}}), 2, 1, 0x21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tTemporaryDirectory directory;
    // With an empty path the files below would be written to the root of the file system.
    ASSERT_FALSE(directory.path().empty());
    directory.write("smbios_entry_point", c.entry);
    directory.write("DMI", table);
    std::vector<uint8_t> block;
    ASSERT_EQ(readSmbiosBlockFromDirectory(directory.path(), block), 0u);
    ASSERT_EQ(block.size(), table.size() + 8);
    const std::vector<uint8_t> header(block.begin(), block.begin() + 8);
    const uint32_t length = static_cast<uint32_t>(table.size());
    // The table length follows the version bytes in little-endian order: 0x0123 would give 0x23,
    // 0x01, 0, 0. The last two bytes are fixed at 0, so the table here must stay below 65536
    // bytes.
    EXPECT_EQ(header, (std::vector<uint8_t>{0, c.major, c.minor, c.dmiRevision, static_cast<uint8_t>(length),
                                            static_cast<uint8_t>(length >> 8), 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 8, block.end()), table);
  }
}

TEST(kqFirmwareSysfs, UnusableDirectoriesGiveWindowsErrors) {
  // A lone end-of-table structure, type 127 with length 4, so the errors come from the entry point
  // or a missing file and not from the table.
  const std::vector<uint8_t> table = {127, 4, 0, 0, 0, 0};
  // Each row: the entry point file (none: not written), whether the table file exists, the error.
  const struct {
    const char* name;
    std::vector<uint8_t> entry;
    // Separates two rows with the same empty vector: not written gives file not found, written
    // with zero bytes gives invalid data.
    bool withEntry;
    bool withTable;
    uint32_t error;
  } cases[] = {
      {"nothing there", {}, false, false, nWinlap::kWin32FileNotFound},
      {"no table file", entryPoint("_SM3_", 0x18, {{0x07, 3}}), true, false, nWinlap::kWin32FileNotFound},
      {"unknown anchor", entryPoint("_XM3_", 0x18, {}), true, true, nWinlap::kWin32InvalidData},
      {"cut 64-bit entry point", entryPoint("_SM3_", 8, {}), true, true, nWinlap::kWin32InvalidData},
      {"empty entry point", {}, true, true, nWinlap::kWin32InvalidData},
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
  EXPECT_EQ(readSmbiosBlockFromDirectory("/nonexistent/kqsmbios", block), nWinlap::kWin32FileNotFound);
}

TEST(kqFirmwareSysfs, BlockIsServedWithTheSizeProtocol) {
  const std::vector<uint8_t> table = tSmbiosTableBuilder().systemInformation(1, 0, {"Brannoc"}).endOfTable().table();
  tTemporaryDirectory directory;
  ASSERT_FALSE(directory.path().empty());
  directory.write("smbios_entry_point", entryPoint("_SM3_", 0x18, {{0x07, 3}, {0x08, 4}}));
  directory.write("DMI", table);
  std::vector<uint8_t> block;
  ASSERT_EQ(readSmbiosBlockFromDirectory(directory.path(), block), 0u);
  const uint32_t size = static_cast<uint32_t>(block.size());

  // 77 is a marker that must survive the next three calls, since each of them returns a size and
  // so counts as no error.
  uint32_t error = 77;
  EXPECT_EQ(getFirmwareTableFromDirectory(directory.path(), kFirmwareProviderRsmb, 0, nullptr, 0, &error), size);
  // One byte short of the need: the call reports the full size and must leave each 0xAA in place.
  std::vector<uint8_t> small(size - 1, 0xAA);
  EXPECT_EQ(getFirmwareTableFromDirectory(directory.path(), kFirmwareProviderRsmb, 0, small.data(), size - 1, &error),
            size);
  EXPECT_EQ(small, std::vector<uint8_t>(size - 1, 0xAA)) << "a too small buffer was written";
  // Four bytes more than needed, so a write past the block would show at room[size]. The table id
  // is 7 here instead of 0, and the same block comes back.
  std::vector<uint8_t> room(size + 4, 0xAA);
  EXPECT_EQ(getFirmwareTableFromDirectory(directory.path(), kFirmwareProviderRsmb, 7, room.data(), size + 4, &error),
            size);
  EXPECT_EQ(std::vector<uint8_t>(room.begin(), room.begin() + size), block);
  EXPECT_EQ(room[size], 0xAA);
  EXPECT_EQ(error, 77u) << "a success stored an error";

  // Each row: the directory and provider asked for, and the error of the failed call.
  const struct {
    const char* name;
    std::string directory;
    uint32_t provider;
    uint32_t error;
  } failures[] = {
      {"another provider", directory.path(), 0x4B51585A, nWinlap::kWin32InvalidParameter},
      {"no tables", "/nonexistent/kqsmbios", kFirmwareProviderRsmb, nWinlap::kWin32FileNotFound},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.name);
    error = 0;
    // The buffer is large enough, so the 0 returned stems from the provider or the directory and
    // not from the size.
    EXPECT_EQ(getFirmwareTableFromDirectory(c.directory, c.provider, 0, room.data(), size + 4, &error), 0u);
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace nKqTalvoren_16_2
