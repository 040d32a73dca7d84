// The check mode: every "*.ini" of a directory opened as a description of one kind, as the
// database would open it, with the status of each file that is no valid description.
#include <cstdio>

#include "descriptionFiles.h"
#include "kindNames.h"
#include "probeModes.h"
#include "statusReport.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// The directory as the file search needs it: backslashes only, one at the end.
std::string directoryText(std::string directory) {
  for (char& c : directory) {
    if (c == '/') c = '\\';
  }
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

int finish(tReport& report, bool json, int exitCode) {
  report.number("exitCode", exitCode, "exit code");
  const std::string out = json ? report.toJson() + "\n" : report.toText();
  std::fputs(out.c_str(), stdout);
  return exitCode;
}

std::string verdict(size_t files, size_t invalid) {
  if (files == 0) return "no description files found";
  if (invalid == 0) return "all " + std::to_string(files) + " files are valid";
  return std::to_string(invalid) + " of " + std::to_string(files) + " files are invalid";
}

}  // namespace

int runCheckMode(bool json, const std::string& directoryArgument, const std::string& kindName) {
  const tKindName* kind = findKindName(kindName);
  const std::string directory = directoryText(directoryArgument);
  tReport report;
  report.text("mode", "check").text("directory", directory).text("kind", kind->m_Name);

  std::vector<std::string> paths;
  tStatus status;
  listDescriptionFiles(directory, paths, status);
  if (status.isError()) {
    addStatus(report, "listStatus", status, "listing the directory failed");
    return finish(report, json, kExitError);
  }
  report.array("files");
  size_t invalid = 0;
  const std::vector<tDescriptionFile> files = openDescriptionFiles(kind->m_Kind, paths);
  for (const tDescriptionFile& file : files) {
    tReport& entry = report.item("files");
    addFileMembers(entry, file);
    addMalformedLine(entry, file);
    if (!file.m_Description) ++invalid;
  }
  report.object("summary", "", verdict(files.size(), invalid))
      .number("files", static_cast<int64_t>(files.size()))
      .number("valid", static_cast<int64_t>(files.size() - invalid))
      .number("invalid", static_cast<int64_t>(invalid));
  return finish(report, json, files.empty() || invalid != 0 ? kExitNotFound : kExitFound);
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
