// The checks of one description file, shared by the line checks and the rules of each kind.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lint.h"
#include "pxidrivertools/inifile/cIniFile.h"
#include "pxidrivertools/inifile/tIniDocument.h"
#include "pxihardwaredatabase/tDescriptionKeys.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

// One line of the file as the INI engine splits and classifies it.
struct tScanLine {
  int32_t m_Number = 0;
  int32_t m_Kind = 0;        // kIniLine... of iniParseLine
  std::string m_Text;        // as split
  std::string m_Name;        // a header's section name
  std::string m_Key;         // a key line's key
  std::string m_Value;       // a key line's trimmed value, quotes not yet stripped
  bool m_InSection = false;  // a key line after some header
  std::string m_Section;     // the section a key line is in
};

// Splits bytes (after a UTF-8 byte order mark) into lines and classifies them with the engine's
// own line grammar (iniLine.h), the code a load reads them with.
std::vector<tScanLine> scanLines(const std::string& bytes);

struct tDocumentDeleter {
  void operator()(tIniDocument* document) const;
};
using tDocument = std::unique_ptr<tIniDocument, tDocumentDeleter>;

// The known names of a kind: sections, each with its keys.
using tKnownNames = std::map<std::string, std::vector<std::string>>;

class tFileChecks {
 public:
  tFileChecks(tLintedFile& file, const std::string& bytes);

  // The file's lines and what the engine made of them.
  const std::vector<tScanLine>& lines() const { return m_Lines; }
  // The value and line of a key as the description classes read it; false when missing.
  bool lookUp(const std::string& section, const std::string& key, std::string& value, int32_t& line);
  bool hasSection(const std::string& section);
  // The first header line of a section, 0 when none.
  int32_t headerLine(const std::string& section) const;
  // The same file opened through the INI file class, for its typed reads.
  nKqPxiDriverTools_1_0::cIniFile& iniFile();
  // The kind's known names, which its rules fill; a key where the kind expects it is no hint.
  void useKnown(const tKnownNames& known) { m_Known = &known; }

  // A required key: an error, with what the file has instead, when it is missing.
  // near: the line to point at when the file has no such section and nothing like the key.
  bool require(const std::string& section, const std::string& key, std::string& value, int32_t& line,
               const std::string& consequence = "", int32_t near = 0);
  // A value that must be one of the allowed ones.
  bool allow(const std::string& section, const std::string& key, const std::string& value, int32_t line,
             const std::vector<std::string>& allowed);

  void error(int32_t line, const std::string& check, const std::string& message, const std::string* section = nullptr,
             const std::string* key = nullptr, const std::string* value = nullptr);
  void warning(int32_t line, const std::string& check, const std::string& message, const std::string* section = nullptr,
               const std::string* key = nullptr, const std::string* value = nullptr);

  // The checks of the lines themselves, and of names against the kind's known names.
  void checkLines();
  size_t errorCount() const { return m_File.errors(); }
  void checkNames(const tKnownNames& known);

 private:
  void add(bool isError, int32_t line, const std::string& check, const std::string& message, const std::string* section,
           const std::string* key, const std::string* value);
  // Where the file puts a missing key instead; 0 and nothing when it has nothing like it.
  bool isKnown(const std::string& section, const std::string& key) const;
  int32_t findInstead(const std::string& section, const std::string& key, std::string& instead);

  tLintedFile& m_File;
  std::vector<tScanLine> m_Lines;
  tDocument m_Document;
  nKqPxiDriverTools_1_0::cIniFile m_IniFile;  // opened on first use
  bool m_IniFileOpened = false;
  std::map<std::string, int32_t> m_FirstHeaders;
  size_t m_InsteadSearches = 0;
  const tKnownNames* m_Known = nullptr;
};

// The rules of each kind: the rows of the keys its description class reads, in the class's order.
tDeviceKind checkKindRules(tDeviceKind kind, tFileChecks& checks, tKnownNames& known);
// The row of the model the database keys a kind's descriptions by (kModuleByStyle: where both
// PXI Express kinds have it).
const tDescriptionKeyRule& modelKeyOf(tDeviceKind kind);

// A name as messages show it: between backticks, control characters escaped.
std::string quoted(const std::string& text);

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
