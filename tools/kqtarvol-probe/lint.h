// The description linter behind --check: every problem of a description file, each with the
// file's line, the section, key and value involved, the way compilers print so that editors can
// jump to it. Whether a file loads is decided by the library's own description classes; lines,
// sections and values come from the INI engine's own line rules and document.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "descriptionFiles.h"
#include "pxihardwaredatabase/tDeviceKind.h"
#include "report.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

// Files of the shared PXI Express directory take the kind their ModuleStyle says, chassis files
// the kind their StarSystemTimingSetList says.
constexpr tDeviceKind kModuleByStyle = kPxieSystemModule;
constexpr tDeviceKind kChassisByStarList = static_cast<tDeviceKind>(kChassisWithStarTiming | kChassisWithoutStarTiming);
// A file outside the installed directories: its sections say which kind it is ([Controller] a
// controller, [ModuleParams] or [ModuleId] a PXI Express module by its ModuleStyle, [Chassis]
// with TriggerBusList or StarSystemTimingSetList a chassis, else a chassis driver), and a file
// without any of them is taken as a controller description, the kind discovery reads.
constexpr tDeviceKind kByContent = static_cast<tDeviceKind>(0x10000);

// The kind of the files of a directory by its name, as the install tree names them
// (Controllers, PXIe System Modules, PXIe Chassis, letter case ignored); kByContent otherwise.
tDeviceKind directoryKind(const std::string& directory);

// A file larger than this is no description: they are a few hundred bytes.
constexpr uint64_t kLargestDescription = 1048576;

struct tDiagnostic {
  std::string m_File;  // the path as listed, or the directory
  int32_t m_Line = 0;  // 1-based; 0 for the whole directory
  bool m_Error = false;
  std::string m_Check;    // what was checked, one word: "missingKey", "unknownKey", ...
  std::string m_Message;  // names the section, key and value involved
  std::optional<std::string> m_Section;
  std::optional<std::string> m_Key;
  std::optional<std::string> m_Value;
};

// "FILE:LINE: error: message" ("FILE: warning: ..." without a line).
std::string diagnosticLine(const tDiagnostic& diagnostic);

// The forms --check prints a diagnostic in: compiler style, "FILE:LINE: error: message [check]",
// or Visual Studio's, "FILE(LINE): error KQnnnn: message [check]", which its error list reads.
enum class tDiagnosticFormat { kGcc, kMsvc };
std::string formatDiagnostic(const tDiagnostic& diagnostic, tDiagnosticFormat format);

// A check: the name diagnostics show and --ignore takes, its stable number, one line for --help.
struct tCheckInfo {
  const char* m_Name;
  int m_Number;
  const char* m_Summary;
};
const tCheckInfo* findCheck(const std::string& name);  // null for no such check
std::vector<std::string> checkNames();
std::string checkHelpLines();  // "    KQnnnn name   summary", one line per check
// The same fields as members of a report item.
void addDiagnostic(tReport& item, const tDiagnostic& diagnostic);

struct tLintedFile {
  tDescriptionFile m_File;                      // as the library opens it with m_Kind
  tDeviceKind m_Kind = kPxiEmbeddedController;  // the file's own kind after kModuleByStyle and the like
  std::vector<tDiagnostic> m_Diagnostics;       // in line order
  // Lines of the keys that the checks across files point at; 0 when absent.
  int32_t m_ModelLine = 0;
  int32_t m_ProductLine = 0;
  int32_t m_ProductExactLine = 0;
  // A controller description that loads: its slot path and SMBIOS keys as the library holds them.
  std::string m_SlotPath;      // elements form, what the host gets
  std::string m_SlotPathFull;  // full form
  std::optional<std::string> m_Product;
  std::optional<std::string> m_ProductExact;
  // Every (section, key) the file gives, with its value as the description classes read it:
  // two descriptions of one model are copies when these agree.
  std::map<std::pair<std::string, std::string>, std::string> m_Values;

  size_t errors() const;
  size_t warnings() const;
};

// Checks one file as a description of the kind (or one of the two automatic kinds above).
tLintedFile lintFile(tDeviceKind kind, const std::string& path);

// Checks across the files of one directory, in listing order: two descriptions of one kind
// with the same vendor and model, and SMBIOS keys that also match another description's product.
void lintAcrossFiles(std::vector<tLintedFile>& files);

// Closest of the known names to name, for "did you mean": a name equal but for letter case, or
// one within a few edits; null when none is close.
const std::string* closestName(const std::string& name, const std::vector<std::string>& known);
// The edit distance of two texts when it is at most limit, else limit + 1; at most
// (2 * limit + 1) steps per letter of the shorter text.
size_t editDistanceWithin(const std::string& a, const std::string& b, size_t limit);

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
