// kqtarvol-probe with the driver doubles set up by leading arguments, so that the explain mode
// meets other drivers in a child process of the tests:
//   --double-refuse         every attempt to open a controller session fails (-26950)
//   --double-vendor=TEXT    the controller driver names this vendor
//   --double-firmware=FILE  the firmware table call returns the bytes of FILE, in the probe's own
//                           components and in the kqtarvol.dll beside it that the host mode loads
//   --double-no-firmware    the firmware table call fails with Windows error 1 (no such function)
//   --double-fail=FUNCTION:CODE  every call of the driver function returns CODE
// The doubles' state lives in kqdoublestate.dll, which this program shares with the doubles the
// probe loads. The remaining arguments go to the probe.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <iterator>
#include <utility>
#include <vector>

#include "kqDoubleState.h"
#include "support/importPatch.h"
#include "probeModes.h"
#include "pxidrivertools/winlap/firmware/kqFirmware.h"

namespace {
constexpr const char kVendorOption[] = "--double-vendor=";
constexpr const char kFirmwareOption[] = "--double-firmware=";
constexpr uint32_t kCntDrvAttrVendor = 0x10000000;

std::vector<uint8_t>& servedFirmware() {
  static std::vector<uint8_t> bytes;
  return bytes;
}

// Serves the bytes as the firmware table call does: the size for no or too small a buffer, else
// the copy; no bytes fail with Windows error 1.
uint32_t serveFirmwareTable(uint32_t, uint32_t, void* buffer, uint32_t size, uint32_t* error) {
  const std::vector<uint8_t>& bytes = servedFirmware();
  if (bytes.empty() && error) *error = nKqTalvoren_16_2::nWinlap::kWin32InvalidFunction;
  if (buffer != nullptr && size >= bytes.size()) std::memcpy(buffer, bytes.data(), bytes.size());
  return static_cast<uint32_t>(bytes.size());
}

UINT WINAPI dllFirmwareTable(DWORD provider, DWORD id, PVOID buffer, DWORD size) {
  uint32_t error = 0;
  const uint32_t result = serveFirmwareTable(provider, id, buffer, size, &error);
  if (error != 0) SetLastError(error);
  return result;
}

// The firmware area's own call is replaced for the whole process, so every mode meets the same
// firmware; the DLL beside the program is loaded here first and its import replaced, so that the
// host mode's load finds it so.
void serveFirmware(std::vector<uint8_t> bytes) {
  servedFirmware() = std::move(bytes);
  nKqTalvoren_16_2::nWinlap::firmwareCalls().getSystemFirmwareTable = serveFirmwareTable;
  if (HMODULE dll = nKqTalvoren_16_2::nTestSupport::loadBesideProgram("kqtarvol.dll")) {
    nKqTalvoren_16_2::nTestSupport::patchImport(dll, "kernel32.dll", "GetSystemFirmwareTable",
                                                reinterpret_cast<const void*>(&dllFirmwareTable));
  }
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> arguments = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--double-refuse") == 0) {
      kqdouble_forceResult("KQCNTDRV_openController", 0, -26950);
    } else if (std::strncmp(argv[i], kFirmwareOption, sizeof kFirmwareOption - 1) == 0) {
      std::ifstream in(argv[i] + sizeof kFirmwareOption - 1, std::ios::binary);
      serveFirmware(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    } else if (std::strncmp(argv[i], "--double-fail=", 14) == 0) {
      const std::string forced = argv[i] + 14;
      const size_t colon = forced.find(':');
      kqdouble_forceResult(forced.substr(0, colon).c_str(), 0, std::atoi(forced.c_str() + colon + 1));
    } else if (std::strcmp(argv[i], "--double-no-firmware") == 0) {
      serveFirmware({});
    } else if (std::strncmp(argv[i], kVendorOption, sizeof kVendorOption - 1) == 0) {
      kqdouble_setCntString(kCntDrvAttrVendor, argv[i] + sizeof kVendorOption - 1, 0);
    } else {
      arguments.push_back(argv[i]);
    }
  }
  const int count = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  return nKqTalvoren_16_2::nKqProbe::probeMain(count, arguments.data());
}
