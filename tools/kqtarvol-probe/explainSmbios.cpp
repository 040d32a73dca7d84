// The SMBIOS step of the explain mode: the firmware block's source, the strings that discovery
// reads through the library's readSmbiosString, the maker check, and the install paths that
// lead to the controller descriptions.
#include "deps/kqsmbios/includes/cKqSmBiosProvider.h"
#include "explain.h"
#include "pxihardwaredatabase/tDeviceKind.h"
#include "pxipaths/cPxiFilePaths.h"
#include "pxipaths/tDescriptionDirectories.h"
#include "source/cPxi1EmbeddedControllerSmbios.h"
#include "statusReport.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

void addSource(tReport& step, const tSmbiosFile* file) {
  if (file == nullptr) {
    step.text("source", "the firmware table of this machine");
    return;
  }
  tReport& source = step.object("source", "", file->m_Path + " (" + file->m_Format +
                                                  (file->m_Anchor.empty() ? "" : ", entry point " + file->m_Anchor) +
                                                  ", raw block of " + std::to_string(file->m_Block.size()) + " bytes)");
  source.text("file", file->m_Path).text("format", file->m_Format);
  if (!file->m_Anchor.empty()) source.text("entryPoint", file->m_Anchor);
  source.number("blockBytes", static_cast<int64_t>(file->m_Block.size()));
}

tSmbiosText readString(tReport& step, uint32_t item, const std::string& key, const std::string& label) {
  tSmbiosText read;
  try {
    read.m_Text = readSmbiosString(item);
    read.m_Read = true;
    step.text(key, read.m_Text, label);
  } catch (const kqerr::Exception& error) {
    read.m_Code = error.getCode();
    const std::string what = error.getCode() == kqveskerr_featureUnsupported ? " absent" : " unreadable";
    addStatus(step, key, error.status(), label + what);
  }
  return read;
}

// The install path and the controllers directory, as the database manager composes them.
void addPaths(tReport& step) {
  tStatus pathStatus;
  const std::string installPath = GetInstallPath(pathStatus);
  if (pathStatus.isError()) addStatus(step, "installPath", pathStatus, "install path unreadable");
  else step.text("installPath", installPath, "install path");

  std::string directory;
  tStatus directoryStatus;
  GetDescriptionDirectory(kPxiEmbeddedController, directory, directoryStatus);
  if (directoryStatus.isError()) addStatus(step, "controllersDirectory", directoryStatus, "controllers directory unknown");
  else step.text("controllersDirectory", directory, "controllers directory");
}

}  // namespace

void explainSmbiosStep(tReport& step, const tSmbiosFile* file, tOutcome& outcome) {
  addSource(step, file);
  readString(step, nKQSMBIOS_1_1::kItemVersion, "version", "SMBIOS version");
  const tSmbiosText manufacturer = readString(step, nKQSMBIOS_1_1::kItemManufacturer, "manufacturer", "Manufacturer");
  if (manufacturer.m_Read) {
    step.flag("manufacturerNamesMaker", containsIgnoreCase(manufacturer.m_Text, kExpectedVendorName),
              "Manufacturer contains \"" + std::string(kExpectedVendorName) + "\" (any case)");
  }
  const tSmbiosText product = readString(step, nKQSMBIOS_1_1::kItemProductName, "productName", "Product Name");
  addPaths(step);
  explainDescriptionStep(step, manufacturer, product, outcome);
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
