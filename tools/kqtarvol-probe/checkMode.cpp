// The check mode: the description linter over the directories and files given, each file as the
// kind its directory's name or its sections say (or --kind forces), or over every directory this
// machine's registry names, each file as the kind it says it is. Every problem is printed as
// "FILE:LINE: error|warning: message [check]" (or in Visual Studio's form; in --json as objects
// with the same fields), then, unless --quiet, each file with what the library makes of it and
// what each directory holds that the database passes over. Exit 1 on any error, or on any
// warning with --strict.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "kindNames.h"
#include "lint.h"
#include "probeModes.h"
#include "pxidrivertools/stringutil/stringutil.h"
#include "pxidrivertools/filesystem/filesystem.h"
#include "pxihardwaredatabase/cDeviceDbManager.h"
#include "pxipaths/cPxiFilePaths.h"
#include "pxipaths/tDescriptionDirectories.h"
#include "statusNames.h"
#include "statusReport.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

struct tCheckRun {
  const tProbeOptions* m_Options = nullptr;
  std::vector<tDiagnostic> m_Diagnostics;
  size_t m_Files = 0;
  size_t m_Invalid = 0;

  bool ignored(const std::string& check) const {
    const std::vector<std::string>& ignored = m_Options->m_Ignored;
    return std::find(ignored.begin(), ignored.end(), check) != ignored.end();
  }
};

// The directory as the file search needs it: backslashes only, one at the end.
std::string directoryText(std::string directory) {
  for (char& c : directory) {
    if (c == '/') c = '\\';
  }
  // The closing backslash lets callers append "*.ini" or a subdirectory name directly: "C:/a/b"
  // comes out as "C:\a\b\".
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

std::filesystem::file_status fileStatus(const std::string& path) {
  std::u16string wide;
  tStatus status;
  ToWide(path.c_str(), wide, kTextUtf8, status);
  std::error_code ignored;
  return status.isError() ? std::filesystem::file_status() : std::filesystem::status(std::filesystem::path(wide), ignored);
}

bool isDirectory(const std::string& path) { return std::filesystem::is_directory(fileStatus(path)); }
bool isRegularFile(const std::string& path) { return std::filesystem::is_regular_file(fileStatus(path)); }

std::string namePart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string kindLabel(tDeviceKind kind) {
  if (kind == kModuleByStyle) return "pxie-controller or remote-controller";
  if (kind == kChassisByStarList) return "chassis or chassis-without-star";
  if (kind == kByContent) return "each file by its sections";
  const tKindName* name = findKind(kind);
  return name ? name->m_Name : "unknown";
}

void addDirectoryDiagnostic(tCheckRun& run, const std::string& directory, const std::string& check,
                            const std::string& message) {
  if (run.ignored(check)) return;
  tDiagnostic diagnostic;
  diagnostic.m_File = directory;
  diagnostic.m_Error = true;
  diagnostic.m_Check = check;
  diagnostic.m_Message = message;
  run.m_Diagnostics.push_back(diagnostic);
}

// Where the files are when the directory given is above them.
std::string whereExpected(const std::string& directory) {
  if (isDirectory(directory + "Hardware Descriptions") || isDirectory(directory + "PXIe System Modules")) {
    const auto below = [&](tDeviceKind kind) { return directory + findDescriptionKind(kind)->m_Directory; };
    return "this is the install root: controller descriptions are expected in " + below(kPxiEmbeddedController) +
           ", PXI Express modules in " + below(kPxieEmbeddedController) +
           " and PXI Express chassis drivers in " + below(kPxieChassisDriver) +
           " (--check without a directory checks what this machine has installed)";
  }
  const std::string tail = "Hardware Descriptions\\";
  const bool named =
      directory.size() >= tail.size() && directory.compare(directory.size() - tail.size(), tail.size(), tail) == 0;
  if (named || isDirectory(directory + "Controllers")) {
    return "controller descriptions are expected in " + directory + "Controllers\\";
  }
  return "";
}

void addFileEntry(tReport& entry, const tLintedFile& linted) {
  const tDescriptionFile& file = linted.m_File;
  entry.text("name", file.m_Name, "file").text("path", file.m_Path).text("kind", kindLabel(linted.m_Kind));
  // The two flags are independent: "valid" comes from the linter's errors, "loads" from whether
  // the library produced a description. A file can load and still be invalid.
  entry.flag("valid", linted.errors() == 0).flag("loads", file.m_Description != nullptr, "the library loads it");
  if (file.m_Description) {
    entry.text("vendor", file.m_Vendor).text("model", file.m_Model);
  } else {
    addStatus(entry, "status", file.m_Status);
  }
  if (!file.m_DuplicateOf.empty()) {
    entry.text("duplicateOf", file.m_DuplicateOf, "ignored, same vendor and model as");
  }
  if (linted.m_File.m_Description && linted.m_Kind == kPxiEmbeddedController) {
    entry.text("slotPath", linted.m_SlotPath, "slot path (as the host gets it)");
    entry.text("pciSlotPath", linted.m_SlotPathFull, "PCISlotPath (full form)");
    // The pairs hold pointers to the linted values, so the first star follows the pointer and the
    // second takes the value. One that is not set is written as null, which keeps it distinct from
    // an empty text.
    for (const auto& key : {std::make_pair("SMBIOSProduct", &linted.m_Product),
                            std::make_pair("SMBIOSProductExact", &linted.m_ProductExact)}) {
      if (*key.second)
        entry.text(key.first, **key.second);
      else
        entry.null(key.first, "none");
    }
  }
  entry.number("errors", int64_t(linted.errors())).number("warnings", int64_t(linted.warnings()));
  addMalformedLine(entry, linted.m_File);
}

// Lints the files of one directory, or the files given one by one, into the report's "files"
// array; the checks across files see them together.
void checkFiles(tReport& report, const std::vector<std::pair<std::string, tDeviceKind>>& paths, tCheckRun& run) {
  std::vector<tLintedFile> files;
  for (const auto& path : paths) files.push_back(lintFile(path.second, path.first));
  lintAcrossFiles(files);
  report.array("files");
  for (tLintedFile& linted : files) {
    auto& diagnostics = linted.m_Diagnostics;
    diagnostics.erase(std::remove_if(diagnostics.begin(), diagnostics.end(),
                                     [&](const tDiagnostic& diagnostic) { return run.ignored(diagnostic.m_Check); }),
                      diagnostics.end());
    addFileEntry(report.item("files"), linted);
    run.m_Diagnostics.insert(run.m_Diagnostics.end(), linted.m_Diagnostics.begin(), linted.m_Diagnostics.end());
    ++run.m_Files;
    if (linted.errors() != 0) ++run.m_Invalid;
  }
}

std::vector<std::pair<std::string, tDeviceKind>> withKind(const std::vector<std::string>& paths, tDeviceKind kind) {
  std::vector<std::pair<std::string, tDeviceKind>> out;
  for (const std::string& path : paths) out.push_back({path, kind});
  return out;
}

// Zero files is tested first, or an empty directory would read "all 0 files are valid". With 5
// files and 2 invalid the text is "2 of 5 files are invalid".
std::string verdict(size_t files, size_t invalid) {
  if (files == 0) return "no description files found";
  if (invalid == 0) return "all " + std::to_string(files) + " files are valid";
  return std::to_string(invalid) + " of " + std::to_string(files) + " files are invalid";
}

int finish(tReport& report, const tCheckRun& run, int exitCode) {
  const tProbeOptions& options = *run.m_Options;
  const bool json = options.m_Json;
  size_t errors = 0;
  for (const tDiagnostic& diagnostic : run.m_Diagnostics) errors += diagnostic.m_Error ? 1 : 0;
  const size_t warnings = run.m_Diagnostics.size() - errors;
  if (exitCode == kExitFound && (errors != 0 || (options.m_Strict && warnings != 0))) exitCode = kExitNotFound;
  report.object("summary", "", verdict(run.m_Files, run.m_Invalid))
      .number("files", int64_t(run.m_Files))
      .number("valid", int64_t(run.m_Files - run.m_Invalid))
      .number("invalid", int64_t(run.m_Invalid))
      .number("errors", int64_t(errors))
      .number("warnings", int64_t(warnings));
  report.text("problems", std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings) +
                              (warnings == 1 ? " warning" : " warnings") + (options.m_Strict ? " (--strict)" : ""));
  std::string out;
  if (json) {
    report.array("diagnostics");
    for (const tDiagnostic& diagnostic : run.m_Diagnostics) addDiagnostic(report.item("diagnostics"), diagnostic);
    report.number("exitCode", exitCode);
    out = report.toJson() + "\n";
  } else {
    for (const tDiagnostic& diagnostic : run.m_Diagnostics) {
      out += formatDiagnostic(diagnostic, options.m_Format) + "\n";
    }
    report.number("exitCode", exitCode, "exit code");
    if (!options.m_Quiet) out += report.toText();
  }
  std::fputs(out.c_str(), stdout);
  return exitCode;
}

void addSkipped(tReport& report, const std::string& directory, tCheckRun& run);

// The directories the registry names, with the kinds their files may be.
struct tInstalledDirectory {
  // The first kind selects the directory to look up, the second how its files are linted. They
  // differ where one directory may hold files of two kinds.
  tDeviceKind m_DirectoryKind;
  tDeviceKind m_FileKind;
  bool m_NeededByDiscovery;  // the SMBIOS discovery fails when it is missing
};
const tInstalledDirectory kInstalled[] = {
    {kPxiEmbeddedController, kPxiEmbeddedController, true},
    {kPxieSystemModule, kModuleByStyle, false},
    {kPxieChassisDriver, kPxieChassisDriver, false},
    {kChassisWithStarTiming, kChassisByStarList, false},
};

int runInstalledCheck(tCheckRun& run) {
  tReport report;
  report.text("mode", "check");
  tStatus pathStatus;
  const std::string installPath = GetInstallPath(pathStatus);
  if (pathStatus.isError()) {
    addStatus(report, "installPathStatus", pathStatus,
              "the registry value \"Path\" of HKLM\\SOFTWARE\\Brannoc\\Osterlund\\CurrentVersion cannot be read");
    return finish(report, run, kExitError);
  }
  report.text("installPath", installPath, "install path");
  report.array("directories");
  for (const tInstalledDirectory& installed : kInstalled) {
    tReport& entry = report.item("directories");
    std::string directory;
    tStatus status;
    GetDescriptionDirectory(installed.m_DirectoryKind, directory, status);
    entry.text("kinds", kindLabel(installed.m_FileKind));
    if (status.isError()) {
      // Only the chassis descriptions have a registry value of their own, which not every
      // machine has.
      addStatus(entry, "directoryStatus", status, "no directory: its registry value cannot be read");
      continue;
    }
    entry.text("directory", directory);
    std::vector<std::string> paths;
    listDescriptionFiles(directory, paths, status);
    if (status.isError()) {
      addStatus(entry, "listStatus", status, "listing the directory failed");
      if (installed.m_NeededByDiscovery) {
        addDirectoryDiagnostic(run, directory, "missingDirectory",
                               "the directory cannot be listed (" + std::to_string(status.getCode()) +
                                   "), so discovery through SMBIOS fails with that code");
      }
      continue;
    }
    addSkipped(entry, directory, run);
    checkFiles(entry, withKind(paths, installed.m_FileKind), run);
  }
  return finish(report, run, kExitFound);
}

// A directory's entries that the database passes over: a directory named like a description
// (an error: it would be opened), and files whose names do not end in ".ini" (listed; a warning
// when the name looks meant as a description, "X.ini.txt" or "X.INI.bak").
void addSkipped(tReport& report, const std::string& directory, tCheckRun& run) {
  std::vector<std::string> entries;
  tStatus status;
  ListFiles((directory + "*").c_str(), entries, status);
  report.array("skipped", "skipped");
  for (const std::string& path : entries) {
    const std::string name = namePart(path);
    if (name == "." || name == "..") continue;
    if (isDirectory(path)) {
      if (!IsDescriptionFileName(path)) continue;
      addDirectoryDiagnostic(run, path, "notAFile",
                             "a directory, not a file: the database tries to open it as a description and fails; "
                             "rename it so that its name does not end in .ini, or move it out of " + directory);
      report.item("skipped").text("name", name, "entry").text("why", "a directory, not a file");
      continue;
    }
    if (IsDescriptionFileName(path)) continue;
    std::string lowered = name;
    for (char& c : lowered) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const size_t dot = name.rfind('.');
    const std::string why = "its name ends in " + (dot == std::string::npos ? std::string("no extension") : "`" + name.substr(dot) + "`") +
                            ", and the database reads only files whose names end in .ini";
    report.item("skipped").text("name", name, "entry").text("why", why);
    if (lowered.find(".ini") == std::string::npos || run.ignored("skippedFile")) continue;
    tDiagnostic diagnostic;
    diagnostic.m_File = path;
    diagnostic.m_Check = "skippedFile";
    diagnostic.m_Message = "never read: " + why + "; rename it to end in .ini if it is meant as a description";
    run.m_Diagnostics.push_back(diagnostic);
  }
}

// One directory given on the command line: its description files, as the forced kind, the kind
// its name gives or each file's own.
// False when the directory cannot be listed.
bool checkDirectory(tReport& report, const std::string& directory, tDeviceKind kind, tCheckRun& run) {
  std::vector<std::string> paths;
  tStatus status;
  listDescriptionFiles(directory, paths, status);
  if (status.isError()) {
    addStatus(report, "listStatus", status, "listing the directory failed");
    addDirectoryDiagnostic(run, directory, "unlistable",
                           "the directory cannot be listed: " + describeStatus(status.getCode()) +
                               "; give an existing directory or description file");
    return false;
  }
  paths.erase(std::remove_if(paths.begin(), paths.end(), isDirectory), paths.end());
  addSkipped(report, directory, run);
  checkFiles(report, withKind(paths, kind), run);
  if (paths.empty()) {
    const std::string expected = whereExpected(directory);
    addDirectoryDiagnostic(run, directory, "noFiles",
                           "no description files (*.ini)" + (expected.empty() ? "" : ": " + expected));
  }
  return true;
}

std::string parentOf(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

int runCheckMode(const tProbeOptions& options) {
  tCheckRun run;
  run.m_Options = &options;
  if (options.m_Paths.empty()) return runInstalledCheck(run);
  const tKindName* forced = options.m_Kind.empty() ? nullptr : findKindName(options.m_Kind);
  tReport report;
  report.text("mode", "check");
  // Files given by name are linted together, each as its directory's kind or its own.
  std::vector<std::string> files;
  std::vector<std::string> directories;
  for (const std::string& path : options.m_Paths) {
    if (isRegularFile(path)) files.push_back(path);
    else directories.push_back(directoryText(path));
  }
  const auto kindOf = [&](const std::string& directory) {
    return forced ? forced->m_Kind : directoryKind(directory);
  };
  if (directories.size() == 1 && files.empty()) {
    const tDeviceKind kind = kindOf(directories[0]);
    report.text("directory", directories[0]).text("kind", forced ? forced->m_Name : kindLabel(kind));
    return finish(report, run, checkDirectory(report, directories[0], kind, run) ? kExitFound : kExitError);
  }
  report.array("paths");
  for (const std::string& path : options.m_Paths) report.item("paths").text("path", path);
  int exitCode = kExitFound;
  for (const std::string& directory : directories) {
    tReport& entry = report.item("directories");
    entry.text("directory", directory).text("kind", forced ? forced->m_Name : kindLabel(kindOf(directory)));
    if (!checkDirectory(entry, directory, kindOf(directory), run)) exitCode = kExitError;
  }
  if (!files.empty()) {
    // Each file as its own directory's kind (a file of Controllers given by name is a
    // controller description), and all of them across each other.
    std::vector<std::pair<std::string, tDeviceKind>> kinds;
    for (const std::string& file : files) kinds.push_back({file, kindOf(parentOf(file))});
    checkFiles(report, kinds, run);
  }
  return finish(report, run, exitCode);
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
