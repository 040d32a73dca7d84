// The first malformed line of an INI file, found by the library's own reader: the document
// records its number, and the reader's line splitter gives its text.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "descriptionFiles.h"
#include "pxidrivertools/inifile/iniLineReader.h"
#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/stringutil/stringutil.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

constexpr size_t kShownChars = 200;

// The text of line number (1-based) as the reader splits the file's bytes into lines.
std::string lineText(const std::u16string& path, int32_t number) {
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
    if (iniReadLine(&reader, chunk, sizeof chunk - 1, &stored) < 0 || reader.endOfFile) return "";
    if (line.size() < kShownChars) line.append(chunk, stored);
    if (!reader.endOfLine) continue;
    if (reader.completedLines == number) break;
    line.clear();
  }
  if (line.size() > kShownChars) line = line.substr(0, kShownChars) + "...";
  return line;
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
  line.m_ReadResult = iniDocReadFile(document, widePath.c_str());
  if (line.m_ReadResult >= 0) line.m_Number = document->firstBadLine;
  iniDocDestroy(document);
  if (line.m_Number > 0) line.m_Text = lineText(widePath, line.m_Number);
  return line;
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
