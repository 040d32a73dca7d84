/*
 * Lists and opens description files and keeps, for each, what the library made of it, ready to be
 * put in a report. A path becomes a tDescriptionFile whether or not it loads: on failure m_Status
 * holds the error and m_Description stays null, so callers test that pointer before they rely on
 * vendor and model. The first malformed line is looked up separately and written by
 * addMalformedLine. Duplicates are found only among files opened in the same openDescriptionFiles
 * call.
 */
#include "descriptionFiles.h"

#include <exception>

#include "pxidrivertools/inifile/iniReadFile.h"
#include "pxidrivertools/inifile/tIniDocument.h"
#include "pxidrivertools/filesystem/filesystem.h"
#include "statusReport.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// Takes either separator; a path without one is its own name, and one that ends in a separator
// gives an empty name.
std::string namePart(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string readerFailure(int32_t result) {
  switch (result) {
    case kIniNotFound: return "the file was not found";
    case kIniNoAccess: return "access to the file was denied";
    case kIniOutOfMemory: return "memory ran out while reading it";
    case kIniCannotOpenForReading: return "the file could not be opened for reading";
    case kIniStreamError: return "reading the file failed part way";
    case kIniUnsupportedEncoding: return "its encoding is not one the reader takes";
    case kIniFileTooLarge: return "the file is larger than the reader takes";
    default: break;
  }
  return "the INI reader could not read the file";
}

}  // namespace

tDescriptionFile openDescriptionFile(tDescriptionOpener& opener, tDeviceKind kind, const std::string& path) {
  tDescriptionFile file;
  file.m_Path = path;
  file.m_Name = namePart(path);
  std::shared_ptr<iPxiDeviceIni> description;
  opener.CreateDescription(kind, path.c_str(), description, file.m_Status);
  if (!file.m_Status.isError()) {
    // The scan reads the key the same way; a failure here would fail the whole scan.
    description->GetVendor(file.m_Vendor, file.m_Status);
    description->GetModel(file.m_Model, file.m_Status);
  }
  // Set only when the opening and both keys succeeded, so a non-null pointer means that vendor and
  // model were read.
  if (!file.m_Status.isError()) file.m_Description = description;
  // Done even for a file that failed to load, where a malformed line may help to explain the
  // failure.
  file.m_Malformed = findFirstMalformedLine(path);
  return file;
}

tDescriptionFile openDescriptionFile(tDeviceKind kind, const std::string& path) {
  tStatus lockStatus;
  tDescriptionOpener opener(lockStatus);
  return openDescriptionFile(opener, kind, path);
}

// The directory must already end in a separator, as the pattern is simply appended. Paths are
// added to what the vector holds, and the caller has to check the status.
void listDescriptionFiles(const std::string& directory, std::vector<std::string>& paths, tStatus& status) {
  std::vector<std::string> listed;
  ListFiles((directory + "*.ini").c_str(), listed, status);
  for (const std::string& path : listed) {
    if (IsDescriptionFileName(path)) paths.push_back(path);
  }
}

std::vector<tDescriptionFile> openDescriptionFiles(tDeviceKind kind, const std::vector<std::string>& paths) {
  std::vector<tDescriptionFile> files;
  tStatus lockStatus;
  tDescriptionOpener opener(lockStatus);
  for (const std::string& path : paths) {
    files.push_back(openDescriptionFile(opener, kind, path));
    tDescriptionFile& file = files.back();
    if (!file.m_Description) continue;
    // Searches from the front, so with three files of the same vendor and model the second and the
    // third both name the first. Files that did not load are left out of the comparison.
    for (size_t i = 0; i + 1 < files.size(); ++i) {
      if (files[i].m_Description && files[i].m_Vendor == file.m_Vendor && files[i].m_Model == file.m_Model) {
        file.m_DuplicateOf = files[i].m_Name;
        break;
      }
    }
  }
  return files;
}

void addMalformedLine(tReport& entry, const tDescriptionFile& file) {
  const tMalformedLine& line = file.m_Malformed;
  // Tested first, so that a failed read shows as unknown and not as "none".
  if (line.m_ReadResult < 0) {
    // The reader's own codes are no codes a user can look up: words in the text, the code in JSON.
    const std::string why = "unknown: " + readerFailure(line.m_ReadResult);
    entry.object("firstMalformedLine", "first malformed line", why)
        .null("line", "unknown")
        .text("reason", why)
        .number("readerResult", line.m_ReadResult);
  } else if (line.m_Number < 0) {
    entry.null("firstMalformedLine", "none", "first malformed line");
  } else {
    const bool blank = line.m_Text.find_first_not_of(" \t\v\f") == std::string::npos;
    const std::string shown = "line " + std::to_string(line.m_Number) + (blank ? ", blank" : ": " + printable(line.m_Text));
    entry.object("firstMalformedLine", "first malformed line", shown)
        .number("line", line.m_Number)
        .text("text", line.m_Text);
  }
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
