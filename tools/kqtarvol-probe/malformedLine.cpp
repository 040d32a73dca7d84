// The first malformed line of an INI file that is worth showing an author. The reader itself
// records the first malformed line of any kind, and blank lines count as malformed there, so
// most valid files would report their first blank line; the probe therefore splits the file
// with the reader's own line splitter, classifies each line with the reader's own iniParseLine
// and skips blank lines.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "descriptionFiles.h"
#include "pxidrivertools/inifile/cIniFile.h"
#include "pxidrivertools/inifile/iniLineReader.h"
#include "pxidrivertools/inifile/iniReadFile.h"
#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/stringutil/stringutil.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

constexpr size_t kShownChars = 200;

bool isBlank(const std::string& line) { return line.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// A non-blank line that the reader skips: no separator, an empty key, a bad header, or an empty
// value (the description classes read without kIniReadAllowEmptyValue).
bool isMalformed(const std::string& line) {
  std::string section(line.size() + 1, '\0');
  std::string key(line.size() + 1, '\0');
  std::string value(line.size() + 1, '\0');
  const int32_t kind = iniParseLine(0, line.c_str(), &section[0], &key[0], &value[0]);
  return kind == kIniLineMalformed || kind == kIniLineKeyEmptyValue;
}

// Number (1-based) and text of the first non-blank malformed line, as the reader splits lines.
void findShownLine(const std::u16string& path, tMalformedLine& found) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The reader starts after a UTF-8 byte order mark.
  const size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  tIniByteSource source;
  tIniMemorySource state;
  iniMemorySource(&source, &state, bytes.data() + start, bytes.size() - start);
  tIniLineReader reader;
  iniLineReaderInit(&reader, &source);
  std::string line;
  char chunk[257];
  for (;;) {
    size_t stored = 0;
    if (iniReadLine(&reader, chunk, sizeof chunk - 1, &stored) < 0 || reader.endOfFile) return;
    line.append(chunk, stored);
    if (!reader.endOfLine) continue;
    if (!isBlank(line) && isMalformed(line)) {
      found.m_Number = reader.completedLines;
      found.m_Text = line.size() > kShownChars ? line.substr(0, kShownChars) + "..." : line;
      return;
    }
    line.clear();
  }
}

}  // namespace

tMalformedLine findFirstMalformedLine(const std::string& path) {
  tMalformedLine line;
  std::u16string widePath;
  tStatus status;
  ToWide(path.c_str(), widePath, kTextUtf8, status);
  if (status.isError()) {
    line.m_ReadResult = kIniNotFound;  // what the reader answers for a path it cannot use
    return line;
  }
  tIniDocument* document = iniDocCreate();
  if (document == nullptr) {
    line.m_ReadResult = kIniOutOfMemory;
    return line;
  }
  // cIniFile::Open's settings; of these only the read flags decide which lines are malformed.
  document->readFlags = kIniReadStripDoubleQuotes;
  document->mergeDuplicates = 1;
  document->caseSensitive = 1;
  // A file the description classes refuse for its size is not read here either.
  line.m_ReadResult = iniDocReadFileAtMost(document, widePath.c_str(), nKqPxiDriverTools_1_0::kIniFileMaxBytes, nullptr);
  iniDocDestroy(document);
  if (line.m_ReadResult >= 0) findShownLine(widePath, line);
  return line;
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
