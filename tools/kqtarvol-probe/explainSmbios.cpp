// The SMBIOS step of the explain mode: the firmware block's source, the strings that discovery
// reads through the library's readSmbiosString, the maker check, and the install paths that
// lead to the controller descriptions.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "deps/kqsmbios/includes/cKqSmBiosProvider.h"
#include "pxidrivertools/registry/user/cRegistryHelper.h"
#include "pxidrivertools/stringutil/stringutil.h"
#include "explain.h"
#include "pxihardwaredatabase/tDeviceKind.h"
#include "pxipaths/cPxiFilePaths.h"
#include "pxipaths/tDescriptionDirectories.h"
#include "source/cPxi1EmbeddedControllerSmbios.h"
#include "statusReport.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// explainSmbiosStep reports in the order in which each part depends on the one before: where the
// table comes from, its strings, the paths, then the descriptions found there. Nothing here
// decides the discovery; the outcome is passed through to explainDescriptionStep, which sets it.
// readString turns each failed read into a tSmbiosText with m_Read false, so one absent string
// does not end the step. addRegistry looks at the raw registry value behind the install path, to
// explain directories that turn out wrong.
void addSource(tReport& step, const tSmbiosFile* file) {
  if (file == nullptr) {
    step.text("source", "the firmware table of this machine");
    return;
  }
  // The entry point is named only when the file has one. A table of 1200 bytes at offset 32 ends
  // the line with "table of 1200 bytes at offset 32)".
  std::string summary = file->m_Path + " (" + formText(file->m_Form) +
                        (file->m_Anchor.empty() ? "" : ", entry point " + file->m_Anchor) + ", table of " +
                        std::to_string(file->m_TableLength) + " bytes at offset " + std::to_string(file->m_TableOffset) + ")";
  if (!file->m_Warning.empty()) summary += "; warning: " + file->m_Warning;
  tReport& source = step.object("source", "", summary);
  source.text("file", file->m_Path).text("form", formKey(file->m_Form));
  // Missing parts are written as null members, so the same keys are present for each file.
  if (file->m_Anchor.empty()) source.null("entryPoint", "none");
  else source.text("entryPoint", file->m_Anchor);
  source.number("tableOffset", static_cast<int64_t>(file->m_TableOffset));
  source.number("tableBytes", file->m_TableLength);
  if (file->m_Warning.empty()) source.null("warning", "none");
  else source.text("warning", file->m_Warning);
}

tSmbiosText readString(tReport& step, uint32_t item, const std::string& key, const std::string& label) {
  tSmbiosText read;
  try {
    read.m_Text = readSmbiosString(item);
    read.m_Read = true;
    step.exact(key, read.m_Text, label);
  } catch (const kqerr::Exception& error) {
    read.m_Code = error.getCode();
    if (error.getCode() == kqveskerr_featureUnsupported) {
      // What dmidecode shows as "Not Specified": the structure or its string is not there.
      addStatus(step, key, error.status(), label, "not specified: the firmware's table gives no such string");
    } else {
      addStatus(step, key, error.status(), label + " unreadable");
    }
  }
  return read;
}

const char kInstallKey[] = "SOFTWARE\\Brannoc\\Osterlund\\CurrentVersion";
const char kInstallValue[] = "Path";

const char* typeName(uint32_t type) {
  switch (type) {
    case kRegNone: return "REG_NONE";
    case kRegSz: return "REG_SZ";
    case kRegExpandSz: return "REG_EXPAND_SZ";
    case kRegBinary: return "REG_BINARY";
    case kRegDword: return "REG_DWORD";
    case kRegMultiSz: return "REG_MULTI_SZ";
    default: break;
  }
  // The caller prints the type's number as well, so a type without a name here can still be told.
  return "another type";
}

bool isDirectory(const std::string& path) {
  std::error_code error;
  // The overload with an error code does not throw when the path is missing or cannot be queried;
  // it gives false.
  return !path.empty() && std::filesystem::is_directory(std::filesystem::u8path(path), error);
}

// The registry value the install path comes from, read as the library reads it, and what about
// it makes the directories other than meant.
void addRegistry(tReport& step) {
  tReport& registry = step.object("registry", "registry value read");
  registry.text("key", std::string("HKEY_LOCAL_MACHINE\\") + kInstallKey).text("value", kInstallValue);
  registry.text("view", "32-bit (below WOW6432Node on 64-bit Windows)");
  uint32_t type = 0, size = 0;
  tStatus status;
  // The returned buffer belongs to this function, which must free it; null means that nothing was
  // read and the status tells why.
  unsigned char* data = cRegistryHelper::ReadValue(kInstallKey, kInstallValue, type, size, status);
  std::vector<std::string> problems;
  if (data == nullptr) {
    registry.null("type", "none");
    addStatus(registry, "readStatus", status, "cannot be read");
    problems.push_back(status.getCode() == -52006 ? "the key or the value \"Path\" does not exist: nothing is installed here"
                                                  : "the value cannot be read");
  } else {
    // The library uses the data as text up to the first NUL, whatever the type.
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    // The text is a copy by now, so the buffer can go. Its length was limited by size, which keeps
    // the read inside the buffer when the value has no NUL at its end.
    std::free(data);
    registry.text("type", typeName(type)).number("typeNumber", type, "type number");
    registry.exact("text", text, "text used");
    if (type == kRegExpandSz) {
      problems.push_back("\"Path\" is REG_EXPAND_SZ, which the library does not expand: %NAME% stays as written");
    } else if (type != kRegSz) {
      problems.push_back(std::string("\"Path\" is ") + typeName(type) +
                         ", not a string: the library reads its bytes up to the first NUL as text");
    }
    // The empty case must come first, because back() on an empty string is undefined. As an
    // example of the second case, "C:\Kq" leads to "C:\KqHardware Descriptions\Controllers\".
    if (text.empty()) {
      problems.push_back("\"Path\" is empty: the directories become relative to the host's current directory");
    } else if (text.back() != '\\') {
      problems.push_back("\"Path\" does not end with \"\\\": the library appends \"Hardware Descriptions\\Controllers\\\" "
                         "directly, giving " + text + "Hardware Descriptions\\Controllers\\");
    }
    // Tested apart from the checks above, so one value can list several problems: its type, the
    // missing backslash and the missing directory.
    if (!text.empty() && !isDirectory(text)) problems.push_back("the directory " + text + " does not exist");
  }
  // Created even when there is nothing to list, so an empty array says that no problem was found.
  registry.array("problems");
  for (const std::string& problem : problems) registry.item("problems").text("problem", problem);
}

// The install path and the controllers directory, as the database manager composes them.
void addPaths(tReport& step) {
  addRegistry(step);
  tStatus pathStatus;
  const std::string installPath = GetInstallPath(pathStatus);
  if (pathStatus.isError()) addStatus(step, "installPath", pathStatus, "install path unreadable");
  else step.text("installPath", installPath, "install path");

  std::string directory;
  // Has its own status, so an unreadable install path does not hide what the directory lookup
  // answers.
  tStatus directoryStatus;
  GetDescriptionDirectory(kPxiEmbeddedController, directory, directoryStatus);
  if (directoryStatus.isError()) addStatus(step, "controllersDirectory", directoryStatus, "controllers directory unknown");
  else step.text("controllersDirectory", directory, "controllers directory");
  // Left out when the directory is unknown, so that false means a known directory that does not
  // exist.
  if (!directoryStatus.isError()) step.flag("controllersDirectoryExists", isDirectory(directory), "controllers directory exists");
}

}  // namespace

void explainSmbiosStep(tReport& step, const tSmbiosFile* file, tOutcome& outcome) {
  addSource(step, file);
  // For a table without a version the read is skipped, and a null member says why. The machine's
  // own firmware and files with a version go through readString.
  if (file != nullptr && !file->m_HasVersion) {
    step.null("version", "unknown: a bare table carries none (it is in smbios_entry_point)", "SMBIOS version");
  } else {
    readString(step, nKQSMBIOS_1_1::kItemVersion, "version", "SMBIOS version");
  }
  const tSmbiosText manufacturer = readString(step, nKQSMBIOS_1_1::kItemManufacturer, "manufacturer", "Manufacturer");
  // For display only: the product name, the paths and the descriptions are reported even when the
  // maker does not fit.
  if (manufacturer.m_Read) {
    step.flag("manufacturerNamesMaker", containsIgnoreCase(manufacturer.m_Text, kExpectedVendorName),
              "Manufacturer contains \"" + std::string(kExpectedVendorName) + "\" (any case)");
  }
  const tSmbiosText product = readString(step, nKQSMBIOS_1_1::kItemProductName, "productName", "Product Name");
  // Comes before the descriptions, because their listing stops silently when the directory is
  // unknown and relies on the paths reported here to say why.
  addPaths(step);
  explainDescriptionStep(step, manufacturer, product, outcome);
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
