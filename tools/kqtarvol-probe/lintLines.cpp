// The lines of a description file as the INI engine reads them, what the engine's document
// makes of them, and the checks of lines and names: skipped lines, headers without "]", keys
// before any header, keys given twice, comments after values, unknown sections and keys.
#include <algorithm>

#include "lintFileChecks.h"
#include "pxidrivertools/inifile/iniLine.h"
#include "pxidrivertools/inifile/iniReader.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// Keeps two views of the same bytes: a list of classified lines, which retains what a load drops,
// and an INI document, which tells what value a key ends up with. The tFileChecks constructor
// builds both, the lines through scanLines. The kind rules then call require and allow; for a key
// missing from the document, require searches the lines for a likely cause. checkLines and
// checkNames walk the lines and ask the document which of them supplied a value. Findings pass
// through add into the diagnostics of the linted file.
bool isBlank(const std::string& line) { return line.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// A key without a value counts too: the reader skips such a line, but it still shows where the
// author put the key.
bool isKeyLine(const tScanLine& line) {
  return line.m_Kind == kIniLineKeyValue || line.m_Kind == kIniLineKeyEmptyValue;
}

// Keeps a very long line from flooding a message. A text of 120 bytes stays whole; from 121 on it
// is cut to 120 and gets `...`.
std::string shown(const std::string& text) {
  constexpr size_t kShownChars = 120;
  return text.size() > kShownChars ? text.substr(0, kShownChars) + "..." : text;
}

// Joins the numbers as prose: 3 and 7 give `3 and 7`, and with 9 added `3, 7 and 9`.
std::string lineList(const std::vector<int32_t>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += i + 1 == lines.size() ? " and " : ", ";
    text += std::to_string(lines[i]);
  }
  return text;
}

std::string times(size_t count) { return count == 2 ? "twice" : std::to_string(count) + " times"; }

// Text after a value that an author most likely meant as a comment: ";" or "#" at the start or
// after white space, in a value that is not quoted as a whole.
size_t commentStart(const std::string& value) {
  // In a value such as `"a ; b"` the mark is part of the text. The size test keeps a lone quote
  // from passing as both the opening and the closing one.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return std::string::npos;
  for (size_t i = 0; i < value.size(); ++i) {
    // `5 ; ports` gives 2, while `a;b` gives npos because the mark follows a letter.
    if ((value[i] == ';' || value[i] == '#') && (i == 0 || value[i - 1] == ' ' || value[i - 1] == '\t')) return i;
  }
  return std::string::npos;
}

}  // namespace

size_t editDistanceWithin(const std::string& a, const std::string& b, size_t limit) {
  // Names whose lengths differ by more than the limit are farther apart than it; only the band
  // of cells within the limit of the diagonal can stay within it, so a name of any length costs
  // at most (2 * limit + 1) cells per letter of the shorter one.
  const size_t lengthDifference = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (lengthDifference > limit) return limit + 1;
  const size_t beyond = limit + 1;
  std::vector<size_t> row(b.size() + 1, beyond);
  for (size_t j = 0; j <= std::min(b.size(), limit); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    const size_t first = i > limit ? i - limit : 1;
    const size_t last = std::min(b.size(), i + limit);
    size_t diagonal = row[first - 1];
    row[first - 1] = first == 1 && i <= limit ? i : beyond;
    size_t best = row[first - 1];
    for (size_t j = first; j <= last; ++j) {
      const size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1), beyond});
      diagonal = above;
      best = std::min(best, row[j]);
    }
    if (last < b.size()) row[last + 1] = beyond;
    if (best > limit) return beyond;
  }
  return std::min(row[b.size()], beyond);
}

namespace {

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return text;
}

// Why a name that differs only in letter case does not count.
std::string caseNote(const std::string& written, const std::string& wanted) {
  return lower(written) == lower(wanted) ? " (names are compared case-sensitively)" : "";
}

}  // namespace

// The text is shortened before it is escaped, so the cut cannot fall inside an escape sequence.
std::string quoted(const std::string& text) { return "`" + printable(shown(text)) + "`"; }

const std::string* closestName(const std::string& name, const std::vector<std::string>& known) {
  // A third of the shorter name's letters may differ (at least one, at most kMostEdits): far
  // enough for typing mistakes, and a bound on the work whatever the file's names are.
  constexpr size_t kMostEdits = 8;
  const std::string lowered = lower(name);
  const std::string* best = nullptr;
  size_t bestDistance = 0;
  for (const std::string& candidate : known) {
    const size_t allowed = std::min(kMostEdits, std::max<size_t>(1, std::min(name.size(), candidate.size()) / 3));
    const size_t distance = editDistanceWithin(lowered, lower(candidate), allowed);
    if (distance > allowed) continue;
    if (best == nullptr || distance < bestDistance) {
      best = &candidate;
      bestDistance = distance;
    }
  }
  return best;
}

std::vector<tScanLine> scanLines(const std::string& bytes) {
  std::vector<tScanLine> lines;
  // The lines start where a load's text does: after a UTF-8 byte order mark. A text the reader
  // refuses for its mark is split from its first byte.
  const auto* head = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t start = size_t(std::max<int32_t>(0, iniTextStart(head, std::min<size_t>(bytes.size(), 4))));
  bool inSection = false;
  std::string section;
  // The description classes read without the colon rule.
  iniEachLine(bytes.data() + start, bytes.size() - start, true, false, [&](const tIniLine& parsed) {
    tScanLine line;
    line.m_Number = parsed.number;
    line.m_Kind = parsed.kind;
    line.m_Text.assign(parsed.text.begin, parsed.text.length);
    const std::string name(parsed.name.begin, parsed.name.length);
    if (parsed.kind == kIniLineSection) {
      line.m_Name = name;
      inSection = true;
      section = name;
    } else if (isKeyLine(line)) {
      line.m_Key = name;
      line.m_Value.assign(parsed.value.begin, parsed.value.length);
    }
    line.m_InSection = inSection;
    line.m_Section = section;
    lines.push_back(std::move(line));
    return 0;
  });
  return lines;
}

void tDocumentDeleter::operator()(tIniDocument* document) const { iniDocDestroy(document); }

// Keeps a reference to file, which must outlive this object and needs its path by the first call
// of iniFile. Lines and document come from the same bytes, so their line numbers can be compared.
tFileChecks::tFileChecks(tLintedFile& file, const std::string& bytes) : m_File(file), m_Lines(scanLines(bytes)) {
  // The settings of the INI file class, under which the description classes read.
  m_Document.reset(iniDocCreate());
  if (m_Document) {
    // Set before iniDocReadMemory, since they govern the reading: stored values lose their double
    // quotes, repeated names are merged, and names match by exact letter case.
    m_Document->readFlags = kIniReadStripDoubleQuotes;
    m_Document->mergeDuplicates = 1;
    m_Document->caseSensitive = 1;
    iniDocReadMemory(m_Document.get(), bytes.data(), bytes.size());
  }
  for (const tScanLine& line : m_Lines) {
    if (line.m_Kind == kIniLineSection) m_FirstHeaders.emplace(line.m_Name, line.m_Number);
  }
}

// Opens the file by its path, not from the bytes held here. There is one attempt: the flag is set
// whatever its status, and later calls get the same object.
nKqPxiDriverTools_1_0::cIniFile& tFileChecks::iniFile() {
  if (!m_IniFileOpened) {
    tStatus status;
    m_IniFile.Open(m_File.m_File.m_Path.c_str(), nKqPxiDriverTools_1_0::kIniFileReadOnly, status);
    m_IniFileOpened = true;
  }
  return m_IniFile;
}

// On a miss, value and line keep what the caller had in them, so the result must be tested first.
// lastLookupLine belongs to the lookup just made and is read before another one can follow.
bool tFileChecks::lookUp(const std::string& section, const std::string& key, std::string& value, int32_t& line) {
  const char* found = nullptr;
  if (!m_Document || iniGetValue(m_Document.get(), section.c_str(), key.c_str(), &found) != 1) return false;
  value = found;
  line = m_Document->lastLookupLine;
  return true;
}

bool tFileChecks::hasSection(const std::string& section) {
  return m_Document && iniFindSection(m_Document.get(), section.c_str()) != nullptr;
}

int32_t tFileChecks::headerLine(const std::string& section) const {
  const auto found = m_FirstHeaders.find(section);
  return found == m_FirstHeaders.end() ? 0 : found->second;
}

void tFileChecks::add(bool isError, int32_t line, const std::string& check, const std::string& message,
                      const std::string* section, const std::string* key, const std::string* value) {
  tDiagnostic diagnostic;
  diagnostic.m_File = m_File.m_File.m_Path;
  diagnostic.m_Line = std::max<int32_t>(line, 1);
  diagnostic.m_Error = isError;
  diagnostic.m_Check = check;
  diagnostic.m_Message = message;
  // A null pointer leaves the field unset, which addDiagnostic reports as null, whereas an empty
  // string is reported as a text.
  if (section) diagnostic.m_Section = *section;
  if (key) diagnostic.m_Key = *key;
  if (value) diagnostic.m_Value = *value;
  m_File.m_Diagnostics.push_back(std::move(diagnostic));
}

void tFileChecks::error(int32_t line, const std::string& check, const std::string& message, const std::string* section,
                        const std::string* key, const std::string* value) {
  add(true, line, check, message, section, key, value);
}

void tFileChecks::warning(int32_t line, const std::string& check, const std::string& message,
                          const std::string* section, const std::string* key, const std::string* value) {
  add(false, line, check, message, section, key, value);
}

int32_t tFileChecks::findInstead(const std::string& section, const std::string& key, std::string& instead) {
  // Each search reads every line; a file can name any number of missing keys (a port list of a
  // remote controller), so past the first few the error stands without the hint.
  constexpr size_t kSearches = 16;
  if (++m_InsteadSearches > kSearches) return 0;
  // The same key where the reader does not look for it, or on a line it skips.
  for (const tScanLine& line : m_Lines) {
    if (line.m_Key != key || !isKeyLine(line)) continue;
    if (line.m_Kind == kIniLineKeyEmptyValue) {
      instead = "line " + std::to_string(line.m_Number) + " gives it no value, so the reader skips that line";
    } else if (!line.m_InSection) {
      instead =
          "line " + std::to_string(line.m_Number) + " has it before any section header, where the reader ignores it";
    } else if (line.m_Section != section && !isKnown(line.m_Section, key)) {
      instead = "line " + std::to_string(line.m_Number) + " has it in [" + line.m_Section + "]";
    } else {
      continue;
    }
    return line.m_Number;
  }
  // A name like it in the right section (names are compared exactly, letter case included).
  for (const tScanLine& line : m_Lines) {
    if (!isKeyLine(line) || !line.m_InSection || line.m_Section != section) continue;
    if (closestName(line.m_Key, {key}) != nullptr) {
      instead = "line " + std::to_string(line.m_Number) + " has " + quoted(line.m_Key) + caseNote(line.m_Key, key);
      return line.m_Number;
    }
  }
  for (const tScanLine& line : m_Lines) {
    if (line.m_Kind != kIniLineMalformed || isBlank(line.m_Text)) continue;
    const std::string word = line.m_Text.substr(line.m_Text.find_first_not_of(" \t"), key.size());
    if (lower(word) == lower(key)) {
      instead = "line " + std::to_string(line.m_Number) + " has no `=`, so the reader skips it";
      return line.m_Number;
    }
  }
  if (m_FirstHeaders.count(section) != 0) return 0;
  // The section is missing: a header like it, or one the reader could not read.
  for (const tScanLine& line : m_Lines) {
    if (line.m_Kind == kIniLineSection && closestName(line.m_Name, {section}) != nullptr) {
      instead = "line " + std::to_string(line.m_Number) + " has [" + line.m_Name + "]" + caseNote(line.m_Name, section);
      return line.m_Number;
    }
    const size_t open = line.m_Text.find('[');
    if (line.m_Kind == kIniLineMalformed && open != std::string::npos && line.m_Text.find_first_not_of(" \t") == open &&
        line.m_Text.find(']') == std::string::npos) {
      instead = "line " + std::to_string(line.m_Number) + " starts a section header without `]`";
      return line.m_Number;
    }
  }
  return 0;
}

// Until useKnown is called nothing is known, and any other section holding the key counts as a
// stray place. The map is read through a pointer, so entries the rules add take effect at once.
bool tFileChecks::isKnown(const std::string& section, const std::string& key) const {
  if (m_Known == nullptr) return false;
  const auto keys = m_Known->find(section);
  return keys != m_Known->end() && std::find(keys->second.begin(), keys->second.end(), key) != keys->second.end();
}

bool tFileChecks::require(const std::string& section, const std::string& key, std::string& value, int32_t& line,
                          const std::string& consequence, int32_t near) {
  if (lookUp(section, key, value, line)) return true;
  std::string instead;
  const int32_t insteadLine = findInstead(section, key, instead);
  std::string message =
      "required key " + quoted(key) +
      (hasSection(section) ? " missing in [" + section + "]" : " missing: no section [" + section + "]");
  if (insteadLine != 0) message += "; " + instead;
  if (!consequence.empty()) message += "; " + consequence;
  message += "; add " + quoted(key + " = VALUE") + " under [" + section + "]";
  const int32_t at = insteadLine != 0 ? insteadLine : headerLine(section) != 0 ? headerLine(section) : near;
  error(at, "missingKey", message, &section, &key);
  line = 0;
  return false;
}

bool tFileChecks::allow(const std::string& section, const std::string& key, const std::string& value, int32_t line,
                        const std::vector<std::string>& allowed) {
  if (std::find(allowed.begin(), allowed.end(), value) != allowed.end()) return true;
  std::string expected;
  for (size_t i = 0; i < allowed.size(); ++i) {
    // Four widths read as `1`, `4`, `8` or `16`; a single allowed value stands alone.
    if (i > 0) expected += i + 1 == allowed.size() ? " or " : ", ";
    expected += quoted(allowed[i]);
  }
  error(line, "valueNotAllowed",
        quoted(key + " = " + value) + " in [" + section + "]: expected " + expected +
            " (compared exactly, letter case included)",
        &section, &key, &value);
  return false;
}

void tFileChecks::checkLines() {
  std::map<std::pair<std::string, std::string>, std::vector<int32_t>> keyLines;
  std::vector<int32_t> orphans;
  for (const tScanLine& line : m_Lines) {
    const std::string text =
        shown(line.m_Text.substr(std::min(line.m_Text.size(), line.m_Text.find_first_not_of(" \t"))));
    if (line.m_Kind == kIniLineMalformed && !isBlank(line.m_Text)) {
      if (text[0] == '[') {
        if (line.m_Text.find(']') == std::string::npos) {
          error(line.m_Number, "headerWithoutBracket",
                quoted(text) + ": section header without `]`; the reader skips the line: end it with `]`");
        } else {
          warning(line.m_Number, "emptySectionName",
                  quoted(text) + ": empty section name; the reader skips the line: name the section or remove it");
        }
      } else {
        const bool noKey = line.m_Text.find('=') != std::string::npos;
        const std::string where = line.m_InSection ? " in [" + line.m_Section + "]" : "";
        warning(line.m_Number, "skippedLine",
                quoted(text) + where + (noKey ? ": no key before `=`" : ": no `=`") +
                    "; the reader skips the line: write it as `key = value`, or begin it with `;` as a comment",
                line.m_InSection ? &line.m_Section : nullptr);
      }
      continue;
    }
    if (line.m_Kind == kIniLineKeyEmptyValue) {
      warning(line.m_Number, "emptyValue",
              quoted(text) + (line.m_InSection ? " in [" + line.m_Section + "]" : "") +
                  ": no value, so the reader skips the line (write " + quoted(line.m_Key + " = \"\"") +
                  " for an empty value)",
              line.m_InSection ? &line.m_Section : nullptr, &line.m_Key);
    }
    if (line.m_Kind != kIniLineKeyValue) continue;
    if (!line.m_InSection) {
      orphans.push_back(line.m_Number);
      continue;
    }
    keyLines[{line.m_Section, line.m_Key}].push_back(line.m_Number);
    const size_t comment = commentStart(line.m_Value);
    if (comment != std::string::npos) {
      std::string value;
      int32_t valueLine = 0;
      if (!lookUp(line.m_Section, line.m_Key, value, valueLine) || valueLine != line.m_Number) value = line.m_Value;
      warning(line.m_Number, "commentInValue",
              quoted(line.m_Value.substr(comment)) + " after the value of " + quoted(line.m_Key) + " in [" +
                  line.m_Section + "] looks like a comment, but comments are whole lines: the value is " +
                  quoted(value) + "; put the comment on a line of its own",
              &line.m_Section, &line.m_Key, &value);
    }
  }
  if (!orphans.empty()) {
    const std::string count = orphans.size() == 1 ? "" : " (" + std::to_string(orphans.size()) + " key lines)";
    warning(orphans.front(), "keyBeforeSection",
            "keys before the first section header are ignored" + count +
                "; put them below the header of the section they belong to");
  }
  for (const auto& entry : keyLines) {
    const std::vector<int32_t>& lines = entry.second;
    if (lines.size() < 2) continue;
    const std::string& section = entry.first.first;
    const std::string& key = entry.first.second;
    std::string value;
    int32_t valueLine = 0;
    lookUp(section, key, value, valueLine);
    warning(lines.back(), "duplicateKey",
            quoted(key) + " given " + times(lines.size()) + " in [" + section + "] (lines " + lineList(lines) +
                "): the last one wins, " + quoted(value) + "; keep one of them",
            &section, &key, &value);
  }
}

void tFileChecks::checkNames(const tKnownNames& known) {
  std::vector<std::string> sections;
  // Where each known key belongs (the last section in name order that has it), looked up once
  // per unknown key: a remote controller knows a section per port.
  std::map<std::string, std::string> homes;
  for (const auto& entry : known) {
    sections.push_back(entry.first);
    for (const std::string& key : entry.second) homes[key] = entry.first;
  }
  std::set<std::string> seenSections;
  for (const tScanLine& line : m_Lines) {
    if (line.m_Kind == kIniLineSection) {
      if (known.count(line.m_Name) != 0 || !seenSections.insert(line.m_Name).second) continue;
      const std::string* close = closestName(line.m_Name, sections);
      std::string message = quoted("[" + line.m_Name + "]") + ": unknown section";
      if (close)
        message += "; did you mean " + quoted("[" + *close + "]") + "?" + caseNote(line.m_Name, *close);
      else
        message += ", which the description ignores; remove it, or make its lines comments with `;`";
      warning(line.m_Number, "unknownSection", message, &line.m_Name);
      continue;
    }
    if (!isKeyLine(line) || !line.m_InSection) continue;
    std::string value;
    int32_t valueLine = 0;
    const bool stored = lookUp(line.m_Section, line.m_Key, value, valueLine);
    // A numbered continuation line, which the engine has joined into the key before " Line".
    if (line.m_Kind == kIniLineKeyValue && !stored) continue;
    const auto keys = known.find(line.m_Section);
    if (keys == known.end() || std::find(keys->second.begin(), keys->second.end(), line.m_Key) != keys->second.end()) {
      continue;
    }
    std::string message = quoted(line.m_Key) + ": unknown key in [" + line.m_Section + "]";
    const auto found = homes.find(line.m_Key);
    const std::string home = found == homes.end() ? "" : found->second;
    const std::string* close = closestName(line.m_Key, keys->second);
    if (!home.empty())
      message += "; it belongs in [" + home + "]: move it there";
    else if (close)
      message += "; did you mean " + quoted(*close) + "?" + caseNote(line.m_Key, *close);
    else
      message += ", which the description ignores; remove it, or make it a comment with `;`";
    if (!stored || valueLine != line.m_Number) value = line.m_Value;
    warning(line.m_Number, "unknownKey", message, &line.m_Section, &line.m_Key, &value);
  }
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
