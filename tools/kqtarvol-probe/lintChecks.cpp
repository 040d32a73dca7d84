// The checks of --check by name and number: the names diagnostics show and --ignore takes, and
// the numbers of the Visual Studio form. A number, once given, stays with its check.
#include <algorithm>

#include "lint.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// Pairs each check's name with a number and a one-line summary, and turns diagnostics into
// printable lines. This constant table is the single source: the name list and the help text walk
// it in row order, so moving a row moves its line in the help. Formatting a diagnostic goes the
// other way, from the check name it carries through a search of the table to the number. A name
// used in a diagnostic therefore has to match a row exactly, including case.
const tCheckInfo kChecks[] = {
    // The file as a whole.
    {"unreadable", 1001, "the file cannot be read"},
    {"tooLarge", 1002, "larger than 1 MiB, which the library refuses"},
    {"notText", 1003, "UTF-16 or UTF-32 instead of UTF-8"},
    {"emptyFile", 1004, "the file is empty"},
    {"nulByte", 1005, "a NUL byte ends its line early"},
    {"notUtf8", 1006, "bytes that are no UTF-8"},
    {"notAFile", 1007, "a directory whose name ends in .ini"},
    {"skippedFile", 1008, "a file the database never reads because of its name"},
    // Its lines.
    {"skippedLine", 2001, "a line the reader skips (no `=`, no key)"},
    {"headerWithoutBracket", 2002, "a section header without `]`"},
    {"emptySectionName", 2003, "a section header with an empty name"},
    {"emptyValue", 2004, "a key without value, which the reader skips"},
    {"keyBeforeSection", 2005, "keys before the first section header"},
    {"duplicateKey", 2006, "a key given twice in one section"},
    {"commentInValue", 2007, "`;` or `#` after a value, which is no comment"},
    {"unknownSection", 2008, "a section the description does not read"},
    {"unknownKey", 2009, "a key the description does not read"},
    // The rules of the description's kind.
    {"missingKey", 3001, "a key the description requires is missing"},
    {"valueNotAllowed", 3002, "a value the description does not take"},
    {"keyNotAllowed", 3003, "a key this kind must not have"},
    {"badSlotPath", 3004, "a slot path that does not parse"},
    {"emptySlotPath", 3005, "an empty slot path"},
    {"slotPathReadsDifferently", 3006, "a slot path that reads back as another slot"},
    {"noSmbiosKey", 3007, "a controller description SMBIOS discovery can never find"},
    {"notANumber", 3008, "a number that does not parse"},
    {"ignoredKey", 3009, "a key read only together with another one, which is missing"},
    // Across the files of a directory.
    {"duplicateDescription", 4001, "two descriptions of the same vendor and model"},
    {"smbiosKeyOverlap", 4002, "an SMBIOS key that also matches another description's product"},
    // Directories.
    {"unlistable", 5001, "a directory that cannot be listed"},
    {"noFiles", 5002, "a directory without description files"},
    {"missingDirectory", 5003, "the controllers directory cannot be listed"},
    // The library's own verdict.
    {"libraryRejects", 9001, "the library refuses a file that the rules above pass"},
};

}  // namespace

// Scans the rows in order and returns a pointer into the static table, so the caller must not free
// it and it stays valid while the program runs. An unknown name gives null, which callers have to
// test.
const tCheckInfo* findCheck(const std::string& name) {
  for (const tCheckInfo& check : kChecks) {
    if (name == check.m_Name) return &check;
  }
  return nullptr;
}

std::vector<std::string> checkNames() {
  std::vector<std::string> names;
  for (const tCheckInfo& check : kChecks) names.push_back(check.m_Name);
  return names;
}

std::string checkHelpLines() {
  std::string lines;
  for (const tCheckInfo& check : kChecks) {
    std::string name = check.m_Name;
    // Pads the name to 25 characters, or to one more than its length if that is greater, so resize
    // never cuts a name and a space always precedes the summary. `slotPathReadsDifferently` has 24
    // characters and gets one space; `unreadable` has 10 and gets 15.
    name.resize(std::max<size_t>(name.size() + 1, 25), ' ');
    lines += "    KQ" + std::to_string(check.m_Number) + " " + name + check.m_Summary + "\n";
  }
  return lines;
}

// Any format other than kGcc takes the Visual Studio form. Both end in the same message and
// bracketed check name; only the position and the code differ.
std::string formatDiagnostic(const tDiagnostic& diagnostic, tDiagnosticFormat format) {
  const char* severity = diagnostic.m_Error ? "error" : "warning";
  const std::string named = diagnostic.m_Message + " [" + diagnostic.m_Check + "]";
  if (format == tDiagnosticFormat::kGcc) {
    std::string line = diagnostic.m_File;
    // A line of 0 or less means no position, so the number is left out: `a.ini:12: warning: ...`
    // becomes `a.ini: warning: ...`.
    if (diagnostic.m_Line > 0) line += ":" + std::to_string(diagnostic.m_Line);
    return line + ": " + severity + ": " + named;
  }
  // Visual Studio reads "FILE(LINE): error CODE: text", and "FILE: error CODE: text" without a line.
  const tCheckInfo* check = findCheck(diagnostic.m_Check);
  std::string line = diagnostic.m_File;
  if (diagnostic.m_Line > 0) line += "(" + std::to_string(diagnostic.m_Line) + ")";
  return line + ": " + severity + " KQ" + std::to_string(check ? check->m_Number : 9999) + ": " + named;
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
