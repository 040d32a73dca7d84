// The sample firmware of examples/smbios/: the SMBIOS table of a KQ-8840 embedded controller, as
// the raw block of the firmware table call and as a plain table dump (64-bit entry point at
// offset 0, table at 0x20). kq_write_sample_smbios writes the two files; the probe tests check
// that the committed files are what this header builds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "support/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace nProbeTest {

constexpr const char* kSampleRawBlockFile = "kq-8840-rsmb.bin";
constexpr const char* kSampleDumpFile = "kq-8840-dmi-dump.bin";
constexpr const char* kSampleManufacturer = "Brannoc Systems Inc";
constexpr const char* kSampleProduct = "KQ-8840 Embedded Controller";
constexpr uint8_t kSampleMajor = 3;
constexpr uint8_t kSampleMinor = 4;

inline std::vector<uint8_t> sampleTable() {
  return nSmbiosTest::tSmbiosTableBuilder()
      // BIOS Information: vendor 1, version 2, release date 3, segment 0xE800, an 8 MiB ROM.
      .structure(0, 0x18, 0x0000)
      .byte(4, 1).byte(5, 2).byte(6, 0x00).byte(7, 0xE8).byte(8, 3).byte(9, 0x7F)
      .strings({kSampleManufacturer, "KQ8840.2.1.0", "06/14/2023"})
      // System Information: the strings SMBIOS discovery reads, then version, serial, SKU, family.
      .structure(nSmbiosTest::kSystemInformation, nSmbiosTest::kSystemInformationLength, 0x0001)
      .byte(4, 1).byte(5, 2).byte(6, 3).byte(7, 4).byte(0x18, 6).byte(0x19, 5).byte(0x1A, 6)
      .strings({kSampleManufacturer, kSampleProduct, "Rev. B", "KQ8840-000123", "KQ-8840-W10", "PXI Controllers"})
      // Baseboard Information: manufacturer 1, product 2.
      .structure(2, 0x08, 0x0002)
      .byte(4, 1).byte(5, 2)
      .strings({kSampleManufacturer, "KQ-8840 Mainboard"})
      .endOfTable(0x0003)
      .table();
}

inline std::vector<uint8_t> sampleRawBlock() {
  const std::vector<uint8_t> table = sampleTable();
  return nSmbiosTest::tSmbiosTableBuilder::rawBlockOf(table, kSampleMajor, kSampleMinor,
                                                       static_cast<uint32_t>(table.size()));
}

// A dump as table dump tools write it: the 64-bit entry point, its table address rewritten to
// 0x20, zero padding, then the table.
inline std::vector<uint8_t> sampleDump() {
  const std::vector<uint8_t> table = sampleTable();
  const uint32_t length = static_cast<uint32_t>(table.size());
  std::vector<uint8_t> dump = {'_', 'S', 'M', '3', '_', 0 /* checksum */, 0x18, kSampleMajor, kSampleMinor,
                               0 /* docrev */, 1 /* entry point revision */, 0,
                               uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24),
                               0x20, 0, 0, 0, 0, 0, 0, 0};
  uint8_t sum = 0;
  for (uint8_t byte : dump) sum = uint8_t(sum + byte);
  dump[5] = uint8_t(0x100 - sum);
  dump.resize(0x20, 0);
  dump.insert(dump.end(), table.begin(), table.end());
  return dump;
}

}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
