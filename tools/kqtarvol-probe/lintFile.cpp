// One description file through the linter: the checks that need only its bytes (size and
// encoding), then its lines and the rules of its kind, and the library's own verdict on it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "lintFileChecks.h"
#include "pxidrivertools/containers/cCharBuffer.h"
#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/stringutil/stringutil.h"
#include "pxihardwaredatabase/cPxi1EmbeddedControllerIni.h"
#include "statusNames.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// The file's size, and its bytes unless it is too large to be a description.
bool readBytes(const std::string& path, uint64_t& size, std::string& bytes) {
  std::u16string widePath;
  tStatus status;
  ToWide(path.c_str(), widePath, kTextUtf8, status);
  if (status.isError()) return false;
  std::ifstream in(std::filesystem::path(widePath), std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff end = in.tellg();
  if (end < 0) return false;
  size = uint64_t(end);
  if (size > kLargestDescription) return true;
  in.seekg(0);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool startsWith(const std::string& bytes, const char* prefix, size_t length) {
  return bytes.size() >= length && bytes.compare(0, length, prefix, length) == 0;
}

// UTF-16 text without a byte order mark: ASCII letters leave every other byte zero, and the
// reader ends a line at each of them, so no key line can survive.
bool looksLikeBareUtf16(const std::string& bytes) {
  if (bytes.size() < 4) return false;
  size_t evenZeros = 0;
  size_t oddZeros = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0') ++(i % 2 == 0 ? evenZeros : oddZeros);
  }
  const size_t half = bytes.size() / 2;
  return std::max(evenZeros, oddZeros) * 4 >= half * 3 && std::min(evenZeros, oddZeros) * 8 <= half;
}

// What makes a file no text at all; empty when it is text (UTF-8 or an ANSI code page).
std::string encodingProblem(const std::string& bytes) {
  if (startsWith(bytes, "\xFF\xFE\x00\x00", 4) || startsWith(bytes, "\x00\x00\xFE\xFF", 4)) {
    return "UTF-32: save the file as UTF-8";
  }
  if (startsWith(bytes, "\xFF\xFE", 2) || startsWith(bytes, "\xFE\xFF", 2)) return "UTF-16: save the file as UTF-8";
  if (looksLikeBareUtf16(bytes)) return "UTF-16 without a byte order mark: save the file as UTF-8";
  return "";
}

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool isUtf8(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    size_t extra;
    uint32_t code;
    if (c < 0x80) {
      ++p;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, code = c & 0x07;
    } else {
      return false;
    }
    if (size_t(end - p) <= extra) return false;
    for (size_t i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    p += extra + 1;
  }
  return true;
}

// The line a byte offset falls on, by the engine's own line splitting of what comes before it.
int32_t lineOfOffset(const std::string& bytes, size_t offset) {
  const std::string before = bytes.substr(0, offset);
  const int32_t lines = static_cast<int32_t>(scanLines(before).size());
  const bool atLineStart = !before.empty() && (before.back() == '\n' || before.back() == '\r');
  return std::max<int32_t>(1, atLineStart ? lines + 1 : lines);
}

void checkBytes(tFileChecks& checks, const std::string& bytes) {
  const size_t nul = bytes.find('\0');
  if (nul != std::string::npos) {
    checks.warning(lineOfOffset(bytes, nul), "nulByte", "NUL byte: the reader ends the line there; remove it");
  }
  int32_t first = 0;
  size_t count = 0;
  for (const tScanLine& line : checks.lines()) {
    if (isUtf8(line.m_Text)) continue;
    if (first == 0) first = line.m_Number;
    ++count;
  }
  if (first != 0) {
    checks.warning(first, "notUtf8",
                   "bytes that are not UTF-8 (" + std::to_string(count) + (count == 1 ? " line" : " lines") +
                       "): they are read as they are and the host gets them unchanged; save the file as UTF-8");
  }
}

// The library's own kind for a file whose own kind could not be told.
tDeviceKind libraryKind(tDeviceKind kind) {
  if (kind == kByContent) return kPxiEmbeddedController;
  if (kind == kModuleByStyle) return kPxieEmbeddedController;
  if (kind == kChassisByStarList) return kChassisWithStarTiming;
  return kind;
}

void addControllerKeys(tLintedFile& linted) {
  auto* controller = dynamic_cast<cPxi1EmbeddedControllerIni*>(linted.m_File.m_Description.get());
  if (controller == nullptr) return;
  std::string text;
  tStatus status;
  controller->GetSMBIOSProduct(text, status);
  if (!status.isError()) linted.m_Product = text;
  status.clear();
  controller->GetSMBIOSProductExact(text, status);
  if (!status.isError()) linted.m_ProductExact = text;
  status.clear();
  controller->m_PciSlotPath.formatElements(linted.m_SlotPath, status);
  nKqPxiDriverTools_1_0::cCharBuffer full;
  controller->m_PciSlotPath.formatFull(full, status);
  if (!status.isError()) linted.m_SlotPathFull = full.text();
}

// Lines of the keys that the checks across files point at.
void recordLines(tFileChecks& checks, tLintedFile& linted) {
  const tDescriptionKeyRule& model = modelKeyOf(linted.m_Kind);
  std::string value;
  checks.lookUp(model.m_Section, model.m_Key, value, linted.m_ModelLine);
  for (const auto& key : {std::make_pair(kControllerSmbiosProduct, &linted.m_ProductLine),
                          std::make_pair(kControllerSmbiosProductExact, &linted.m_ProductExactLine)}) {
    checks.lookUp(descriptionKey(key.first).m_Section, descriptionKey(key.first).m_Key, value, *key.second);
  }
}

void recordValues(tFileChecks& checks, tLintedFile& linted) {
  for (const tScanLine& line : checks.lines()) {
    if (line.m_Kind != kIniLineKeyValue || !line.m_InSection) continue;
    std::string value;
    int32_t valueLine = 0;
    // A numbered continuation line is stored under its joined key, which a later line gives.
    if (checks.lookUp(line.m_Section, line.m_Key, value, valueLine)) linted.m_Values[{line.m_Section, line.m_Key}] = value;
  }
}

}  // namespace

size_t tLintedFile::errors() const {
  return size_t(
      std::count_if(m_Diagnostics.begin(), m_Diagnostics.end(), [](const tDiagnostic& d) { return d.m_Error; }));
}

size_t tLintedFile::warnings() const { return m_Diagnostics.size() - errors(); }

tLintedFile lintFile(tDeviceKind kind, const std::string& path) {
  tLintedFile linted;
  linted.m_Kind = kind;
  linted.m_File.m_Path = path;
  uint64_t size = 0;
  std::string bytes;
  const bool read = readBytes(path, size, bytes);
  const size_t bom = startsWith(bytes, "\xEF\xBB\xBF", 3) ? 3 : 0;
  tFileChecks checks(linted, bytes);
  if (!read) {
    checks.error(1, "unreadable", "the file cannot be read; check that it exists and that this account may read it");
  } else if (size > kLargestDescription) {
    checks.error(1, "tooLarge",
                 "the file has " + std::to_string(size) +
                     " bytes, more than 1 MiB (1048576 bytes): no description is that large, and the library refuses "
                     "it; shorten it");
  } else if (!encodingProblem(bytes).empty()) {
    checks.error(1, "notText", encodingProblem(bytes));
  } else if (bytes.size() == bom) {
    checks.error(1, "emptyFile", "the file is empty: write the description's sections into it, or remove it");
  } else {
    checkBytes(checks, bytes);
    tKnownNames known;
    checks.useKnown(known);
    linted.m_Kind = checkKindRules(kind, checks, known);
    checks.checkLines();
    checks.checkNames(known);
    recordLines(checks, linted);
    recordValues(checks, linted);
  }

  // A file whose content could not tell its kind: the kind discovery reads.
  if (linted.m_Kind == kByContent) linted.m_Kind = kPxiEmbeddedController;
  std::vector<tDiagnostic> diagnostics = std::move(linted.m_Diagnostics);
  linted.m_File = openDescriptionFile(libraryKind(linted.m_Kind), path);
  linted.m_Diagnostics = std::move(diagnostics);
  // The rules above follow every way a description class can fail; should the library refuse a
  // file that they pass, the refusal itself is the error, so a refused file never looks valid.
  if (!linted.m_File.m_Description && linted.errors() == 0) {
    tDiagnostic refused;
    refused.m_File = path;
    refused.m_Line = 1;
    refused.m_Error = true;
    refused.m_Check = "libraryRejects";
    refused.m_Message = "the library rejects the file: " + describeStatus(linted.m_File.m_Status.getCode());
    linted.m_Diagnostics.push_back(refused);
  }
  addControllerKeys(linted);
  std::stable_sort(linted.m_Diagnostics.begin(), linted.m_Diagnostics.end(),
                   [](const tDiagnostic& a, const tDiagnostic& b) { return a.m_Line < b.m_Line; });
  return linted;
}

std::string diagnosticLine(const tDiagnostic& diagnostic) {
  std::string line = diagnostic.m_File;
  if (diagnostic.m_Line > 0) line += ":" + std::to_string(diagnostic.m_Line);
  return line + (diagnostic.m_Error ? ": error: " : ": warning: ") + diagnostic.m_Message;
}

void addDiagnostic(tReport& item, const tDiagnostic& diagnostic) {
  item.text("file", diagnostic.m_File);
  if (diagnostic.m_Line > 0)
    item.number("line", diagnostic.m_Line);
  else
    item.null("line", "none");
  item.text("severity", diagnostic.m_Error ? "error" : "warning").text("check", diagnostic.m_Check);
  const tCheckInfo* check = findCheck(diagnostic.m_Check);
  item.text("code", check ? "KQ" + std::to_string(check->m_Number) : "");
  item.text("message", diagnostic.m_Message);
  const std::pair<const char*, const std::optional<std::string>*> fields[] = {
      {"section", &diagnostic.m_Section}, {"key", &diagnostic.m_Key}, {"value", &diagnostic.m_Value}};
  for (const auto& field : fields) {
    if (*field.second)
      item.text(field.first, **field.second);
    else
      item.null(field.first, "none");
  }
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
