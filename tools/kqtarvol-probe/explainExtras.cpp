// The explain mode's extras that only the probe can give: the registry value the install path
// comes from, read as the library reads it, with what about it makes the directories other than
// meant; and the firmware file replayed with --smbios.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "deps/kqsmbios/includes/cKqSmBiosProvider.h"
#include "err/kqException.h"
#include "err/kqStatusCodes.h"
#include "explain.h"
#include "pxidrivertools/registry/user/cRegistryHelper.h"
#include "pxipaths/cPxiFilePaths.h"
#include "source/cPxi1EmbeddedControllerSmbios.h"
#include "statusReport.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// Types outside the list share one wording; addRegistryCheck prints the number beside it, so they
// can still be told apart.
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
  return "another type";
}

// The error_code overload keeps a failed query from throwing, so an inaccessible path simply
// counts as no directory. The path is taken as UTF-8.
bool isDirectory(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(std::filesystem::u8path(path), error);
}

}  // namespace

void addRegistryCheck(tReport& report) {
  tReport& registry = report.object("registry", "registry value read");
  // The same key and value as the library's, so that the two cannot drift.
  const char* key = kInstallPathSource.m_KeyPath;
  const char* value = kInstallPathSource.m_ValueName;
  registry.text("key", std::string("HKEY_LOCAL_MACHINE\\") + key).text("value", value);
  registry.text("view", "32-bit (below WOW6432Node on 64-bit Windows)");
  uint32_t type = 0, size = 0;
  tStatus status;
  // Null means the read failed and status says why. Otherwise the buffer is ours to free, and size
  // bounds the text scan below, since registry data need not end in a NUL.
  unsigned char* data = cRegistryHelper::ReadValue(key, value, type, size, status);
  std::vector<std::string> problems;
  if (data == nullptr) {
    registry.null("type", "none");
    addStatus(registry, "readStatus", status, "cannot be read");
    // Only "not found" is put down to a missing installation; other failures get the general
    // wording, with their code in readStatus.
    problems.push_back(status.getCode() == kStatusNotFound
                           ? "the key or the value \"Path\" does not exist: nothing is installed here"
                           : "the value cannot be read");
  } else {
    // The library uses the data as text up to the first NUL, whatever the type.
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    // The text above is a copy, so the buffer can go before the text is used.
    std::free(data);
    registry.text("type", typeName(type)).number("typeNumber", type, "type number");
    registry.exact("text", text, "text used");
    // The type is judged apart from the content, so one value can collect a problem for its type
    // and more for its text.
    if (type == kRegExpandSz) {
      problems.push_back("\"Path\" is REG_EXPAND_SZ, which the library does not expand: %NAME% stays as written");
    } else if (type != kRegSz) {
      problems.push_back(std::string("\"Path\" is ") + typeName(type) +
                         ", not a string: the library reads its bytes up to the first NUL as text");
    }
    // Emptiness is tested first because back() on an empty string is undefined.
    if (text.empty()) {
      problems.push_back("\"Path\" is empty: the directories become relative to the host's current directory");
    } else if (text.back() != '\\') {
      // For example, "C:\Base" would give "C:\BaseHardware Descriptions\Controllers\".
      problems.push_back("\"Path\" does not end with \"\\\": the library appends \"Hardware Descriptions\\Controllers\\\" "
                         "directly, giving " + text + "Hardware Descriptions\\Controllers\\");
    }
    // An empty path is left out here because it already has its own problem above.
    if (!text.empty() && !isDirectory(text)) problems.push_back("the directory " + text + " does not exist");
  }
  // Set up even when no problem was found, so a reader of the report meets an empty list and not a
  // missing one.
  registry.array("problems");
  for (const std::string& problem : problems) registry.item("problems").text("problem", problem);
}

void addSmbiosFile(tReport& report, const tSmbiosFile& file) {
  // The version is the entry point's (or the block header's); discovery itself never reads it.
  std::string version;
  if (file.m_HasVersion) {
    try {
      // The call takes no file argument, which is why runExplainMode calls useSmbiosFile before
      // this function.
      version = readSmbiosString(nKQSMBIOS_1_1::kItemVersion);
    } catch (const kqerr::Exception&) {
      // A failed read leaves the version empty; together with m_HasVersion this becomes
      // "unreadable" below.
      version.clear();
    }
  }
  // Parts that are absent drop out with their commas. With anchor "_SM3_", version "3.2", 2048
  // bytes and offset 32 the end reads ", entry point _SM3_, SMBIOS 3.2, table of 2048 bytes at
  // offset 32)".
  std::string summary = file.m_Path + " (" + formText(file.m_Form) +
                        (file.m_Anchor.empty() ? "" : ", entry point " + file.m_Anchor) +
                        (version.empty() ? "" : ", SMBIOS " + version) + ", table of " +
                        std::to_string(file.m_TableLength) + " bytes at offset " + std::to_string(file.m_TableOffset) + ")";
  if (!file.m_Warning.empty()) summary += "; warning: " + file.m_Warning;
  tReport& source = report.object("smbiosFile", "SMBIOS table from", summary);
  source.text("file", file.m_Path).text("form", formKey(file.m_Form));
  if (file.m_Anchor.empty()) source.null("entryPoint", "none");
  else source.text("entryPoint", file.m_Anchor);
  // Three cases are kept apart: a version that was read, one that should be there but could not be
  // read, and a form of file that carries none.
  if (!version.empty()) source.text("version", version);
  else if (file.m_HasVersion) source.null("version", "unreadable");
  else source.null("version", "unknown: a bare table carries none (it is in smbios_entry_point)");
  source.number("tableOffset", static_cast<int64_t>(file.m_TableOffset));
  source.number("tableBytes", file.m_TableLength);
  if (file.m_Warning.empty()) source.null("warning", "none");
  else source.text("warning", file.m_Warning);
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
