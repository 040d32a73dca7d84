// The first malformed line of an INI file that is worth showing an author. The reader itself
// records the first malformed line of any kind, and blank lines count as malformed there, so
// most valid files would report their first blank line; the probe therefore takes the file's
// lines as the reader splits and classifies them (scanLines) and skips blank lines.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "descriptionFiles.h"
#include "lintFileChecks.h"
#include "pxidrivertools/inifile/cIniFile.h"
#include "pxidrivertools/inifile/iniReadFile.h"
#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/stringutil/stringutil.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

constexpr size_t kShownChars = 200;

bool isBlank(const std::string& line) { return line.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// Number (1-based) and text of the first non-blank line that the reader skips: no separator, an
// empty key, a bad header, or an empty value (the description classes read without
// kIniReadAllowEmptyValue).
void findShownLine(const std::u16string& path, tMalformedLine& found) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const tScanLine& line : scanLines(bytes)) {
    if ((line.m_Kind != kIniLineMalformed && line.m_Kind != kIniLineKeyEmptyValue) || isBlank(line.m_Text)) continue;
    found.m_Number = line.m_Number;
    found.m_Text = line.m_Text.size() > kShownChars ? line.m_Text.substr(0, kShownChars) + "..." : line.m_Text;
    return;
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
