// --dump-smbios FILE: this machine's firmware table exactly as the firmware table call returns
// it (the 'RSMB' block: 8-byte header, then the table), or in dmidecode's --dump-bin form, so
// that a customer can send it and --smbios FILE (or dmidecode --from-dump FILE) replays it. The call is the firmware area's, so test programs serve other
// firmware by replacing its entry in that area's call table.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "probeModes.h"
#include "probeOptions.h"
#include "pxidrivertools/winlap/firmware/kqFirmware.h"
#include "report.h"
#include "smbiosFile.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

int finish(tReport& report, bool json, int exitCode) {
  report.number("exitCode", exitCode, "exit code");
  const std::string out = json ? report.toJson() + "\n" : report.toText();
  std::fputs(out.c_str(), stdout);
  return exitCode;
}

// The block as the firmware call returns it: size first, then the copy, which must be as large.
bool readBlock(std::vector<uint8_t>& block, std::string& error) {
  uint32_t win32Error = 0;
  const uint32_t size = nWinlap::getSystemFirmwareTable(nWinlap::kFirmwareProviderRsmb, 0, nullptr, 0, &win32Error);
  if (size == 0) {
    error = "the firmware table call gives no SMBIOS table here (Windows error " + std::to_string(win32Error) + ")";
    return false;
  }
  block.assign(size, 0);
  const uint32_t written =
      nWinlap::getSystemFirmwareTable(nWinlap::kFirmwareProviderRsmb, 0, block.data(), size, &win32Error);
  if (written != size) {
    error = "the firmware table call gave " + std::to_string(written) + " bytes after announcing " +
            std::to_string(size);
    return false;
  }
  return true;
}

}  // namespace

int runDumpSmbiosMode(bool json, const std::string& path, tDumpFormat format) {
  tReport report;
  const bool dmidecode = format == tDumpFormat::kDmidecode;
  report.text("mode", "dumpSmbios").text("file", path);
  report.text("format", dmidecode ? "dmidecode" : "block",
              dmidecode ? "format (dmidecode --dump-bin; dmidecode --from-dump FILE reads it)"
                        : "format (the firmware table call's block)");
  std::vector<uint8_t> block;
  std::string error;
  if (!readBlock(block, error)) {
    report.text("error", error);
    return finish(report, json, kExitError);
  }
  const std::vector<uint8_t> bytes = dmidecode ? dmidecodeDumpOf(block) : block;
  {
    std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      report.text("error", "cannot write " + path);
      return finish(report, json, kExitError);
    }
  }
  report.number("bytes", static_cast<int64_t>(bytes.size()));
  report.text("privacy",
              "the table holds this machine's serial numbers and UUIDs (of the system, the board, the chassis): "
              "send the file only to those who may know them");
  // Checked as --smbios will read it, so that the customer learns now when it cannot be replayed.
  const tSmbiosForm expected = dmidecode ? tSmbiosForm::kDumpBin : tSmbiosForm::kFirmwareBlock;
  tSmbiosFile file;
  if (!bytes.empty() && smbiosBlockFromBytes(bytes, file, error) && file.m_Form == expected) {
    report.text("version", std::to_string(block[1]) + "." + std::to_string(block[2]), "SMBIOS version");
    report.number("tableBytes", file.m_TableLength, "table bytes");
    report.text("replay", "kqtarvol-probe --explain --smbios " + path);
    return finish(report, json, kExitFound);
  }
  report.text("error", "written, but the block's header does not give its length: " + error);
  return finish(report, json, kExitError);
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
