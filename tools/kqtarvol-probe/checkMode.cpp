// The check mode: the description linter over one directory, as one kind, or over every
// directory this machine's registry names, each file as the kind it says it is. Every problem is
// printed as "FILE:LINE: error|warning: message" (in --json as objects with the same fields),
// then each file with what the library makes of it. Exit 1 on any error, or on any warning with
// --strict.
#include <cstdio>
#include <filesystem>

#include "kindNames.h"
#include "lint.h"
#include "probeModes.h"
#include "pxidrivertools/stringutil/stringutil.h"
#include "pxipaths/cPxiFilePaths.h"
#include "pxipaths/tDescriptionDirectories.h"
#include "statusNames.h"
#include "statusReport.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// Totals of one check run, carried through every directory it covers: checkFiles and
// addDirectoryDiagnostic add to it, and finish turns it into the verdict and the exit code.
// m_Invalid counts files with at least one error, so a file with warnings alone still counts as
// valid.
struct tCheckRun {
  bool m_Strict = false;
  std::vector<tDiagnostic> m_Diagnostics;
  size_t m_Files = 0;
  size_t m_Invalid = 0;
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

// Takes UTF-8 and widens it first, because a narrow path on Windows would be read in the active
// code page. A failed conversion or a failed query counts as "not a directory".
bool isDirectory(const std::string& path) {
  std::u16string wide;
  tStatus status;
  ToWide(path.c_str(), wide, kTextUtf8, status);
  std::error_code ignored;
  return !status.isError() && std::filesystem::is_directory(std::filesystem::path(wide), ignored);
}

// The first two kinds cover a pair of possibilities each, so they get a label of their own before
// the name lookup is tried.
std::string kindLabel(tDeviceKind kind) {
  if (kind == kModuleByStyle) return "pxie-controller or remote-controller";
  if (kind == kChassisByStarList) return "chassis or chassis-without-star";
  const tKindName* name = findKind(kind);
  return name ? name->m_Name : "unknown";
}

// Reports a problem of the directory itself, with its path in the place of a file name. It is
// always an error, so finish lowers kExitFound because of it, yet it leaves m_Files and m_Invalid
// alone.
void addDirectoryDiagnostic(tCheckRun& run, const std::string& directory, const std::string& check,
                            const std::string& message) {
  tDiagnostic diagnostic;
  diagnostic.m_File = directory;
  diagnostic.m_Error = true;
  diagnostic.m_Check = check;
  diagnostic.m_Message = message;
  run.m_Diagnostics.push_back(diagnostic);
}

// Where the files are when the directory given is above them.
std::string whereExpected(const std::string& directory) {
  // Either folder is enough to recognise the root. The names are appended as they stand, so
  // directory must already end in a backslash, as directoryText leaves it.
  if (isDirectory(directory + "Hardware Descriptions") || isDirectory(directory + "PXIe System Modules")) {
    return "this is the install root: controller descriptions are expected in " + directory +
           "Hardware Descriptions\\Controllers\\, PXI Express modules in " + directory +
           "PXIe System Modules\\ and PXI Express chassis drivers in " + directory +
           "PXIe Chassis\\ (--check without a directory checks what this machine has installed)";
  }
  const std::string tail = "Hardware Descriptions\\";
  // The size test comes first because the subtraction is unsigned and would wrap for a path
  // shorter than the tail. The comparison is case-sensitive; a path spelled otherwise is still
  // recognised when it has a Controllers folder.
  const bool named =
      directory.size() >= tail.size() && directory.compare(directory.size() - tail.size(), tail.size(), tail) == 0;
  if (named || isDirectory(directory + "Controllers")) {
    return "controller descriptions are expected in " + directory + "Controllers\\";
  }
  // Empty means there is no hint to give, and runCheckMode then leaves the colon out of its
  // message.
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

// Lints the listed files of one directory into the report's "files" array.
void checkFiles(tReport& report, const std::vector<std::string>& paths, tDeviceKind kind, tCheckRun& run) {
  // Every file is linted before the first is reported, because lintAcrossFiles works on the whole
  // list and can still change its entries. It sees one directory at a time, so files of different
  // directories are not compared.
  std::vector<tLintedFile> files;
  for (const std::string& path : paths) files.push_back(lintFile(kind, path));
  lintAcrossFiles(files);
  report.array("files");
  for (const tLintedFile& linted : files) {
    addFileEntry(report.item("files"), linted);
    run.m_Diagnostics.insert(run.m_Diagnostics.end(), linted.m_Diagnostics.begin(), linted.m_Diagnostics.end());
    ++run.m_Files;
    if (linted.errors() != 0) ++run.m_Invalid;
  }
}

// Zero files is tested first, or an empty directory would read "all 0 files are valid". With 5
// files and 2 invalid the text is "2 of 5 files are invalid".
std::string verdict(size_t files, size_t invalid) {
  if (files == 0) return "no description files found";
  if (invalid == 0) return "all " + std::to_string(files) + " files are valid";
  return std::to_string(invalid) + " of " + std::to_string(files) + " files are invalid";
}

// Every path of the check mode ends here, early failures included, so the summary and the exit
// code are always printed.
int finish(tReport& report, bool json, const tCheckRun& run, int exitCode) {
  size_t errors = 0;
  for (const tDiagnostic& diagnostic : run.m_Diagnostics) errors += diagnostic.m_Error ? 1 : 0;
  const size_t warnings = run.m_Diagnostics.size() - errors;
  // Only kExitFound can be lowered; a kExitError from the caller stands whatever was found. With
  // no errors and 2 warnings the result stays kExitFound, but becomes kExitNotFound under
  // --strict.
  if (exitCode == kExitFound && (errors != 0 || (run.m_Strict && warnings != 0))) exitCode = kExitNotFound;
  report.object("summary", "", verdict(run.m_Files, run.m_Invalid))
      .number("files", int64_t(run.m_Files))
      .number("valid", int64_t(run.m_Files - run.m_Invalid))
      .number("invalid", int64_t(run.m_Invalid))
      .number("errors", int64_t(errors))
      .number("warnings", int64_t(warnings));
  report.text("problems", std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings) +
                              (warnings == 1 ? " warning" : " warnings") + (run.m_Strict ? " (--strict)" : ""));
  std::string out;
  // In JSON the diagnostics go inside the one document, so that stdout holds nothing else. As text
  // they are plain lines ahead of the report.
  if (json) {
    report.array("diagnostics");
    for (const tDiagnostic& diagnostic : run.m_Diagnostics) addDiagnostic(report.item("diagnostics"), diagnostic);
    report.number("exitCode", exitCode);
    out = report.toJson() + "\n";
  } else {
    for (const tDiagnostic& diagnostic : run.m_Diagnostics) out += diagnosticLine(diagnostic) + "\n";
    report.number("exitCode", exitCode, "exit code");
    out += report.toText();
  }
  std::fputs(out.c_str(), stdout);
  return exitCode;
}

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

// Only an unreadable install path ends the run early, with kExitError. A directory that fails is
// noted in its own entry and the loop goes on to the next.
int runInstalledCheck(bool json, tCheckRun& run) {
  tReport report;
  report.text("mode", "check");
  tStatus pathStatus;
  const std::string installPath = GetInstallPath(pathStatus);
  if (pathStatus.isError()) {
    addStatus(report, "installPathStatus", pathStatus,
              "the registry value \"Path\" of HKLM\\SOFTWARE\\Brannoc\\Osterlund\\CurrentVersion cannot be read");
    return finish(report, json, run, kExitError);
  }
  report.text("installPath", installPath, "install path");
  report.array("directories");
  for (const tInstalledDirectory& installed : kInstalled) {
    tReport& entry = report.item("directories");
    // Directory and status are fresh for each row, so one failure does not carry over to the next.
    std::string directory;
    tStatus status;
    GetDescriptionDirectory(installed.m_DirectoryKind, directory, status);
    entry.text("kinds", kindLabel(installed.m_FileKind));
    // No diagnostic is added here, so a failed lookup shows in the report but does not change the
    // exit code.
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
      // For the other directories a failed listing stays in the report entry and does not count as
      // an error.
      if (installed.m_NeededByDiscovery) {
        addDirectoryDiagnostic(run, directory, "missingDirectory",
                               "the directory cannot be listed (" + std::to_string(status.getCode()) +
                                   "), so discovery through SMBIOS fails with that code");
      }
      continue;
    }
    checkFiles(entry, paths, installed.m_FileKind, run);
  }
  return finish(report, json, run, kExitFound);
}

}  // namespace

// With an empty directoryArgument the installed directories are checked and kindName is not read.
// Otherwise kindName must be one that findKindName knows, since its result is used directly.
int runCheckMode(bool json, const std::string& directoryArgument, const std::string& kindName, bool strict) {
  tCheckRun run;
  run.m_Strict = strict;
  if (directoryArgument.empty()) return runInstalledCheck(json, run);
  const tKindName* kind = findKindName(kindName);
  const std::string directory = directoryText(directoryArgument);
  tReport report;
  report.text("mode", "check").text("directory", directory).text("kind", kind->m_Name);

  std::vector<std::string> paths;
  tStatus status;
  listDescriptionFiles(directory, paths, status);
  if (status.isError()) {
    addStatus(report, "listStatus", status, "listing the directory failed");
    addDirectoryDiagnostic(run, directory, "unlistable",
                           "the directory cannot be listed: " + describeStatus(status.getCode()));
    return finish(report, json, run, kExitError);
  }
  checkFiles(report, paths, kind->m_Kind, run);
  // An empty directory named by the user is an error, so the run ends with kExitNotFound. The
  // installed check accepts an empty directory without a diagnostic.
  if (paths.empty()) {
    const std::string expected = whereExpected(directory);
    addDirectoryDiagnostic(run, directory, "noFiles",
                           "no description files (*.ini)" + (expected.empty() ? "" : ": " + expected));
  }
  return finish(report, json, run, kExitFound);
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
