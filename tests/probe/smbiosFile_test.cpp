// Firmware tables from files: each form people send (the firmware call's block, dmidecode's
// --dump-bin, the Linux sysfs pair concatenated, a bare table) is recognised and validated, and
// the provider reads the same strings from it as dmidecode does from the real samples in
// tests/support/smbios-samples/ (SOURCES.md names their origins and dmidecode's reading).
// Anything else is refused with a description of what it looks like.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "deps/kqsmbios/includes/cKqSmBiosWindowsProvider.h"
#include "probe/sampleFirmware.h"
#include "smbiosFile.h"
#include "support/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace nProbeTest {
namespace {

using nKqProbe::smbiosBlockFromBytes;
using nKqProbe::tSmbiosFile;
using nKqProbe::tSmbiosForm;
using tBytes = std::vector<uint8_t>;

tBytes readFile(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return tBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

tBytes sample(const std::string& name) { return readFile(std::string(KQ_SMBIOS_SAMPLES) + "/" + name); }

tBytes concat(tBytes first, const tBytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// What the SMBIOS provider answers for an item of a raw block: the text, "<absent>" for the
// warning of a string number 0, or "<error CODE>".
std::string providerString(const tBytes& block, uint32_t item) {
  nKQSMBIOS_1_1::cKqSmBiosWindowsProvider provider([block](uint8_t* buffer, uint32_t size) -> uint32_t {
    if (buffer != nullptr && size >= block.size()) std::memcpy(buffer, block.data(), block.size());
    return static_cast<uint32_t>(block.size());
  });
  uint32_t size = 0;
  tStatus probe;
  provider.getString(item, nullptr, &size, probe);
  if (probe.isWarning()) return "<absent>";
  if (probe.getCode() != -240051) return "<error " + std::to_string(probe.getCode()) + ">";
  std::string text(size, '\0');
  tStatus status;
  provider.getString(item, &text[0], &size, status);
  if (status.getCode() != 0) return "<error " + std::to_string(status.getCode()) + ">";
  text.resize(std::strlen(text.c_str()));
  return text;
}

uint8_t checksumOf(const tBytes& bytes, size_t from, size_t count) {
  uint8_t sum = 0;
  for (size_t i = from; i < from + count; ++i) sum = uint8_t(sum + bytes[i]);
  return uint8_t(0x100 - sum);
}

// Entry points as firmware writes them, checksums included, table at the given address.
tBytes entryPoint64(uint8_t major, uint8_t minor, uint32_t maximum, uint64_t address) {
  tBytes entry = {'_', 'S', 'M', '3', '_', 0, 0x18, major, minor, 0, 1, 0,
                  uint8_t(maximum), uint8_t(maximum >> 8), uint8_t(maximum >> 16), uint8_t(maximum >> 24)};
  for (int i = 0; i < 8; ++i) entry.push_back(uint8_t(address >> (8 * i)));
  entry[5] = checksumOf(entry, 0, entry.size());
  return entry;
}

tBytes entryPoint32(uint8_t major, uint8_t minor, uint16_t length, uint32_t address, uint8_t bcd) {
  tBytes entry(0x1F, 0);
  std::memcpy(entry.data(), "_SM_", 4);
  entry[0x05] = 0x1F;
  entry[0x06] = major;
  entry[0x07] = minor;
  std::memcpy(entry.data() + 0x10, "_DMI_", 5);
  entry[0x16] = uint8_t(length);
  entry[0x17] = uint8_t(length >> 8);
  for (int i = 0; i < 4; ++i) entry[0x18 + i] = uint8_t(address >> (8 * i));
  entry[0x1E] = bcd;
  entry[0x15] = checksumOf(entry, 0x10, 0x0F);
  entry[0x04] = checksumOf(entry, 0, 0x1F);
  return entry;
}

tBytes legacyEntryPoint(uint8_t bcd, uint16_t length, uint32_t address) {
  tBytes entry = {'_', 'D', 'M', 'I', '_', 0, uint8_t(length), uint8_t(length >> 8)};
  for (int i = 0; i < 4; ++i) entry.push_back(uint8_t(address >> (8 * i)));
  entry.insert(entry.end(), {1, 0, bcd});
  entry[5] = checksumOf(entry, 0, entry.size());
  return entry;
}

// A dump as dmidecode --dump-bin writes it: the entry point, zeros up to the table's offset, the table.
tBytes dumpAt(tBytes entry, size_t offset, const tBytes& table) {
  entry.resize(offset, 0);
  return concat(entry, table);
}

tBytes tableOf(const tSmbiosFile& file) { return tBytes(file.m_Block.begin() + 8, file.m_Block.end()); }

struct tSample {
  std::vector<const char*> files;  // concatenated in this order
  tSmbiosForm form;
  const char* anchor;
  const char* version;  // the provider's "major.minor"; "" for a form without one
  const char* manufacturer;
  const char* product;
  bool sound = true;  // no damage of the table to warn about
};

// dmidecode 3.4's reading of each sample (SOURCES.md); "<absent>" is its "Not Specified".
const tSample kSamples[] = {
    {{"fwupd-32.ep", "fwupd-32.DMI"}, tSmbiosForm::kEntryPointAndTable, "_SM_", "2.7", "LENOVO", "20ARS19C0C"},
    {{"fwupd-64.ep", "fwupd-64.DMI"}, tSmbiosForm::kEntryPointAndTable, "_SM3_", "3.0", "Dell Inc.", "XPS 13 9365"},
    {{"uroot-Lenovo-ThinkPad-T480.bin"}, tSmbiosForm::kDumpBin, "_SM3_", "3.0", "LENOVO", "20L8S07A14"},
    {{"uroot-VMWare.bin"}, tSmbiosForm::kDumpBin, "_SM_", "2.7", "VMware, Inc.", "VMware Virtual Platform"},
    {{"pydmi-DellPrecisionWorkStation-490.bin"}, tSmbiosForm::kDumpBin, "_SM_", "2.3", "Dell Inc.                ",
     "Precision WorkStation 490    "},
    {{"pydmi-kvm-QEMU.0.bin"}, tSmbiosForm::kDumpBin, "_SM_", "2.4", "<absent>", "<absent>"},
    // Its structure 6 has a formatted length of 0, where dmidecode stops too.
    {{"sidero-HyperV.dmi"}, tSmbiosForm::kBareTable, "", "", "Microsoft Corporation", "Virtual Machine", false},
    {{"smbioslib-jeffgerlap_3_2_0.rsmb"}, tSmbiosForm::kFirmwareBlock, "", "3.2", "Microsoft Corporation",
     "Surface Laptop 3"},
};

void expectStrings(const tSmbiosFile& file, const char* manufacturer, const char* product) {
  EXPECT_EQ(providerString(file.m_Block, nKQSMBIOS_1_1::kItemManufacturer), manufacturer);
  EXPECT_EQ(providerString(file.m_Block, nKQSMBIOS_1_1::kItemProductName), product);
}

TEST(SmbiosFile, EachRealSampleIsReadInItsOwnFormAsDmidecodeReadsIt) {
  for (const tSample& s : kSamples) {
    SCOPED_TRACE(s.files.front());
    tBytes bytes;
    for (const char* name : s.files) bytes = concat(bytes, sample(name));
    tSmbiosFile file;
    std::string error;
    ASSERT_TRUE(smbiosBlockFromBytes(bytes, file, error)) << error;
    EXPECT_EQ(file.m_Form, s.form) << nKqProbe::formText(file.m_Form);
    EXPECT_EQ(file.m_Anchor, s.anchor);
    EXPECT_EQ(file.m_HasVersion, *s.version != '\0');
    EXPECT_EQ(file.m_Warning.empty(), s.sound) << file.m_Warning;
    if (file.m_HasVersion) {
      EXPECT_EQ(providerString(file.m_Block, nKQSMBIOS_1_1::kItemVersion), s.version);
    }
    expectStrings(file, s.manufacturer, s.product);
    // The block's length field is the table the file holds from the table's offset on.
    ASSERT_GE(file.m_Block.size(), 8u);
    EXPECT_EQ(file.m_Block.size() - 8, file.m_TableLength);
    EXPECT_TRUE(std::equal(file.m_Block.begin() + 8, file.m_Block.end(), bytes.begin() + file.m_TableOffset));
  }
}

TEST(SmbiosFile, EveryFormOfEachSampleTableReadsTheSame) {
  for (const tSample& s : kSamples) {
    SCOPED_TRACE(s.files.front());
    tBytes bytes;
    for (const char* name : s.files) bytes = concat(bytes, sample(name));
    tSmbiosFile original;
    std::string error;
    ASSERT_TRUE(smbiosBlockFromBytes(bytes, original, error)) << error;
    const tBytes table = tableOf(original);
    const uint32_t length = static_cast<uint32_t>(table.size());
    ASSERT_LE(length, 0xFFFFu);

    const struct {
      const char* name;
      tBytes bytes;
      tSmbiosForm form;
      const char* version;
      uint64_t tableOffset;
    } forms[] = {
        {"firmware block", nSmbiosTest::tSmbiosTableBuilder::rawBlockOf(table, 3, 5, length),
         tSmbiosForm::kFirmwareBlock, "3.5", 8},
        {"dump-bin, 64-bit, table at 0x20", dumpAt(entryPoint64(3, 1, length, 0x20), 0x20, table),
         tSmbiosForm::kDumpBin, "3.1", 0x20},
        // The entry point gives where the table is; it need not be 0x20.
        {"dump-bin, 64-bit, table at 0x100", dumpAt(entryPoint64(3, 3, length + 0x1000, 0x100), 0x100, table),
         tSmbiosForm::kDumpBin, "3.3", 0x100},
        {"dump-bin, 32-bit, table at 0x40", dumpAt(entryPoint32(2, 8, uint16_t(length), 0x40, 0x28), 0x40, table),
         tSmbiosForm::kDumpBin, "2.8", 0x40},
        {"dump-bin, legacy", dumpAt(legacyEntryPoint(0x26, uint16_t(length), 0x20), 0x20, table),
         tSmbiosForm::kDumpBin, "2.6", 0x20},
        {"sysfs pair, 64-bit", concat(entryPoint64(3, 4, length, 0x7AE3F000), table),
         tSmbiosForm::kEntryPointAndTable, "3.4", 0x18},
        {"sysfs pair, 32-bit", concat(entryPoint32(2, 7, uint16_t(length), 0xF0000, 0x27), table),
         tSmbiosForm::kEntryPointAndTable, "2.7", 0x1F},
        {"bare table", table, tSmbiosForm::kBareTable, "", 0},
    };
    for (const auto& f : forms) {
      SCOPED_TRACE(f.name);
      tSmbiosFile file;
      ASSERT_TRUE(smbiosBlockFromBytes(f.bytes, file, error)) << error;
      EXPECT_EQ(file.m_Form, f.form) << nKqProbe::formText(file.m_Form);
      EXPECT_EQ(file.m_TableOffset, f.tableOffset);
      EXPECT_EQ(tableOf(file), table);
      if (*f.version) {
        EXPECT_EQ(providerString(file.m_Block, nKQSMBIOS_1_1::kItemVersion), f.version);
      } else {
        EXPECT_FALSE(file.m_HasVersion);
      }
      expectStrings(file, s.manufacturer, s.product);
    }
  }
}

// The dump --dump-smbios-format=dmidecode writes: read back as dmidecode's --dump-bin form with
// the table at 0x20, in both entry point forms; the 32-bit one counts the structures and their
// largest size as the firmware's own entry point does.
TEST(SmbiosFile, TheDmidecodeDumpOfABlockReadsBackAsTheSameTable) {
  const tBytes firmwareEntry = sample("fwupd-32.ep");
  const tBytes table = sample("fwupd-32.DMI");
  const uint32_t length = static_cast<uint32_t>(table.size());
  for (const auto& version : {std::make_pair(uint8_t(2), uint8_t(7)), std::make_pair(uint8_t(3), uint8_t(4))}) {
    SCOPED_TRACE(std::to_string(version.first) + "." + std::to_string(version.second));
    const tBytes dump =
        nKqProbe::dmidecodeDumpOf(nSmbiosTest::tSmbiosTableBuilder::rawBlockOf(table, version.first, version.second, length));
    tSmbiosFile file;
    std::string error;
    ASSERT_TRUE(smbiosBlockFromBytes(dump, file, error)) << error;
    EXPECT_EQ(file.m_Form, tSmbiosForm::kDumpBin);
    EXPECT_EQ(file.m_Anchor, version.first == 3 ? "_SM3_" : "_SM_");
    EXPECT_EQ(file.m_TableOffset, 0x20u);
    EXPECT_EQ(tableOf(file), table);
    EXPECT_EQ(providerString(file.m_Block, nKQSMBIOS_1_1::kItemVersion),
              std::to_string(version.first) + "." + std::to_string(version.second));
    if (version.first == 2) {
      EXPECT_EQ(tBytes(dump.begin() + 0x08, dump.begin() + 0x0A), tBytes(firmwareEntry.begin() + 0x08, firmwareEntry.begin() + 0x0A))
          << "largest structure";
      EXPECT_EQ(tBytes(dump.begin() + 0x1C, dump.begin() + 0x1E), tBytes(firmwareEntry.begin() + 0x1C, firmwareEntry.begin() + 0x1E))
          << "structure count";
      EXPECT_EQ(dump[0x1E], 0x27);
    }
  }
  EXPECT_TRUE(nKqProbe::dmidecodeDumpOf({0, 3, 4}).empty());
}

TEST(SmbiosFile, WhatIsNoTableOrBreaksItsFormIsRefusedSayingWhatItLooksLike) {
  const tBytes rsmb = sample("smbioslib-jeffgerlap_3_2_0.rsmb");
  const tBytes bare = sample("sidero-HyperV.dmi");
  const tBytes entry32 = sample("fwupd-32.ep");
  tBytes badChecksum = sample("uroot-VMWare.bin");
  badChecksum[0x06] = 3;  // the version edited by hand
  tBytes textFile = {'#', ' ', 'd', 'm', 'i', 'd', 'e', 'c', 'o', 'd', 'e', ' ', '3', '.', '4', '\n', 'H', 'a'};
  const tBytes t480 = sample("uroot-Lenovo-ThinkPad-T480.bin");
  tBytes trailing(t480.begin() + 0x20, t480.end());  // its table alone, which ends as it should
  trailing.push_back(0x41);

  static const std::string kNoTable = "no bare table of SMBIOS structures";
  const struct {
    const char* name;
    tBytes bytes;
    std::vector<std::string> says;
  } cases[] = {
      {"empty", {}, {"the file is empty"}},
      {"a program", {'M', 'Z', 0x90, 0, 3, 0, 0, 0, 4, 0}, {"a Windows program or library"}},
      {"dmidecode's text output", textFile, {"text (18 bytes, starting \"# dmidecode 3.4\")", "--dump-bin"}},
      {"UTF-16 text", {0xFF, 0xFE, '#', 0}, {"UTF-16 text"}},
      // The firmware block's length must match the file.
      {"firmware block cut short", tBytes(rsmb.begin(), rsmb.end() - 1),
       {"its length field says 1071 bytes of table, the file holds 1070 after the 8-byte header", kNoTable}},
      {"firmware block with a byte more", concat(rsmb, {0}), {"says 1071 bytes of table, the file holds 1072"}},
      {"bare table cut inside a structure", tBytes(bare.begin(), bare.begin() + 200), {kNoTable, "the table is cut short"}},
      {"bare table with bytes after its end", trailing, {kNoTable, "bytes follow the end-of-table structure"}},
      {"entry point without its table", entry32, {"32-bit entry point (_SM_, SMBIOS 2.7) without its table", "cat"}},
      {"entry point cut short", tBytes(entry32.begin(), entry32.begin() + 10),
       {"entry point (_SM_) cut short: the file has 10 bytes, the entry point needs 31"}},
      {"entry point with a wrong checksum", badChecksum, {"checksum is wrong"}},
      {"entry point whose table is elsewhere", concat(entry32, tBytes(100, 0)),
       {"giving a table of 2523 bytes at address 0xBCD3D000; the file has 131 bytes"}},
      // Only a maximum ties the zeros behind the entry point to it: they must be structures.
      {"64-bit entry point followed by zeros", dumpAt(entryPoint64(3, 0, 0x40, 0x20), 0x20, {}),
       {"followed by 8 bytes that are no SMBIOS table", "formatted length of 0"}},
      {"unknown bytes", {0x12, 0x34, 0x02, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2},
       {"10 bytes starting 12 34 02 00 FF FF FF 7F", "no SMBIOS entry point", "length field says 2147483647"}},
      // A first structure too short for its header is no table, not a damaged one.
      {"a broken first structure", {0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
       {"structure 1 at offset 0x0 has a formatted length of 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tSmbiosFile file;
    std::string error;
    EXPECT_FALSE(smbiosBlockFromBytes(c.bytes, file, error));
    for (const std::string& part : c.says) EXPECT_NE(error.find(part), std::string::npos) << error;
  }
}

TEST(SmbiosFile, TheCommittedExampleFilesAreTheSameTableInTwoForms) {
  const tBytes raw = readFile(std::string(KQ_PROBE_EXAMPLES) + "/smbios/" + kSampleRawBlockFile);
  const tBytes dump = readFile(std::string(KQ_PROBE_EXAMPLES) + "/smbios/" + kSampleDumpFile);
  EXPECT_EQ(raw, sampleRawBlock()) << "regenerate with kq_write_sample_smbios";
  EXPECT_EQ(dump, sampleDump()) << "regenerate with kq_write_sample_smbios";

  tSmbiosFile fromRaw, fromDump;
  std::string error;
  ASSERT_TRUE(smbiosBlockFromBytes(raw, fromRaw, error)) << error;
  ASSERT_TRUE(smbiosBlockFromBytes(dump, fromDump, error)) << error;
  EXPECT_EQ(fromRaw.m_Form, tSmbiosForm::kFirmwareBlock);
  EXPECT_EQ(fromDump.m_Form, tSmbiosForm::kDumpBin);
  EXPECT_EQ(fromDump.m_Anchor, "_SM3_");
  EXPECT_EQ(fromDump.m_Block, sampleRawBlock());
}

}  // namespace
}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
