// Writes the sample firmware files of examples/smbios/ into the directory given:
//   kq_write_sample_smbios examples/smbios
#include <cstdio>
#include <fstream>
#include <string>

#include "probe/sampleFirmware.h"

namespace {

// Opens with trunc, so a rerun replaces an older file instead of adding to it. A failed open needs
// no check of its own: it sets the stream's fail bit, the write then does nothing, and good()
// returns false.
bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kq_write_sample_smbios DIRECTORY\n");
    return 2;
  }
  namespace nTest = nKqTalvoren_16_2::nProbeTest;
  const std::string directory = std::string(argv[1]) + "/";
  // The || stops at the first failure, so the dump is not attempted once the raw block has failed.
  if (!write(directory + nTest::kSampleRawBlockFile, nTest::sampleRawBlock()) ||
      !write(directory + nTest::kSampleDumpFile, nTest::sampleDump())) {
    std::fprintf(stderr, "kq_write_sample_smbios: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
