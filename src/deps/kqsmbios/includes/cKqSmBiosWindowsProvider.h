// The SMBIOS provider that obtains its table from the operating system's firmware table call
// (provider 'RSMB'), and the one process-wide instance that SMBIOS discovery uses.
#pragma once
#include <cstdint>
#include <functional>

#include "deps/kqsmbios/includes/cKqSmBiosProvider.h"

namespace nKqTalvoren_16_2 {
namespace nKQSMBIOS_1_1 {

// A source of the raw SMBIOS block (8-byte header, then the structure table), called like the
// firmware table call: with no buffer or one too small it returns the size the block needs,
// otherwise it copies the block and returns the bytes written; 0 when it cannot be read.
using tRawBlockSource = std::function<uint32_t(uint8_t* buffer, uint32_t bufferSize)>;

class cKqSmBiosWindowsProvider;

namespace nTestSeam {
tRawBlockSource replaceProcessBlockSource(tRawBlockSource source);
}

class cKqSmBiosWindowsProvider : public cKqSmBiosProvider {
 public:
  // Reads the firmware table call of the platform layer.
  cKqSmBiosWindowsProvider() = default;
  // Reads the given source instead: a memory block for fuzzing or a test's firmware.
  explicit cKqSmBiosWindowsProvider(tRawBlockSource source);
  ~cKqSmBiosWindowsProvider() override;

  // Drops the copy, then reads the block and copies its table. On failure no copy is left.
  void loadTable(tStatus& status) override;

 private:
  friend tRawBlockSource nTestSeam::replaceProcessBlockSource(tRawBlockSource);

  uint32_t readBlock(uint8_t* buffer, uint32_t bufferSize);

  tRawBlockSource m_Source;  // empty: the firmware table call
};

// The process-wide provider; it exists from load to unload and reads the firmware once.
cKqSmBiosWindowsProvider& getSmBiosProvider();

}  // namespace nKQSMBIOS_1_1
}  // namespace nKqTalvoren_16_2
