// Description files as the database manager sees them, one by one: the probe lists a kind's
// directory the way the manager's scan does and opens each file through the manager's own
// creation step, so each file shows the status it loads with, which the manager keeps to itself
// (it skips invalid files without trace).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "err/tStatus.h"
#include "pxihardwaredatabase/cDeviceDbManager.h"
#include "pxihardwaredatabase/iPxiDeviceIni.h"
#include "report.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

// Read-only access to the manager's creation step (protected in the manager): creates the kind's
// description class and opens the file with it. Nothing is added to any database.
class tDescriptionOpener : public cDeviceDbManager {
 public:
  explicit tDescriptionOpener(tStatus& status) : cDeviceDbManager(status) {}
  using cDeviceDbManager::CreateDescription;
};

// What the INI reader records about malformed lines: the number of the first one only.
struct tMalformedLine {
  int32_t m_Number = -1;     // -1: the reader saw none
  std::string m_Text;        // that line as the reader split it
  int32_t m_ReadResult = 0;  // the reader's result; negative: the file could not be read
};

struct tDescriptionFile {
  std::string m_Path;
  std::string m_Name;  // the part after the last backslash (or slash)
  tStatus m_Status;    // what opening the file as a description of the kind left
  std::shared_ptr<iPxiDeviceIni> m_Description;  // set when the status holds no error
  std::string m_Vendor;
  std::string m_Model;
  std::string m_DuplicateOf;  // an earlier file with the same vendor and model, which the database keeps
  tMalformedLine m_Malformed;
};

// The entries of the directory (ending in a backslash) that the database scan opens: those that
// "*.ini" lists and whose names end in ".ini", in listing order.
void listDescriptionFiles(const std::string& directory, std::vector<std::string>& paths, tStatus& status);

// Opens one path as a description of the kind, as the database's scan does.
tDescriptionFile openDescriptionFile(tDescriptionOpener& opener, tDeviceKind kind, const std::string& path);
tDescriptionFile openDescriptionFile(tDeviceKind kind, const std::string& path);

// Opens each path as a description of the kind, in order.
std::vector<tDescriptionFile> openDescriptionFiles(tDeviceKind kind, const std::vector<std::string>& paths);

// Reads the file again with the INI reader, with the settings the INI file class uses, for the
// first malformed line (blank lines count as malformed).
tMalformedLine findFirstMalformedLine(const std::string& path);

// The first malformed line that the reader saw, or why it could not tell.
void addMalformedLine(tReport& entry, const tDescriptionFile& file);

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
