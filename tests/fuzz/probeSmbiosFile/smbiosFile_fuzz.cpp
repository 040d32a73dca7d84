// Any bytes given to --smbios: recognised or refused, never read outside, and an accepted file's
// block is its table behind the 8-byte header, which the provider then reads.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "deps/kqsmbios/includes/cKqSmBiosWindowsProvider.h"
#include "smbiosFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace nKqTalvoren_16_2;
  const std::vector<uint8_t> bytes(data, data + size);
  nKqProbe::tSmbiosFile file;
  std::string error;
  if (!nKqProbe::smbiosBlockFromBytes(bytes, file, error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (file.m_Block.size() != 8 + size_t(file.m_TableLength) || file.m_TableOffset + file.m_TableLength > size ||
      std::memcmp(file.m_Block.data() + 8, data + file.m_TableOffset, file.m_TableLength) != 0) {
    std::abort();
  }
  const std::vector<uint8_t> block = file.m_Block;
  nKQSMBIOS_1_1::cKqSmBiosWindowsProvider provider([&block](uint8_t* buffer, uint32_t bufferSize) -> uint32_t {
    if (buffer != nullptr && bufferSize >= block.size()) std::memcpy(buffer, block.data(), block.size());
    return static_cast<uint32_t>(block.size());
  });
  char text[256];
  uint32_t textSize = sizeof text;
  tStatus status;
  provider.getString(nKQSMBIOS_1_1::kItemProductName, text, &textSize, status);
  return 0;
}
