// Reading kqsimulator.ini and its values. The module's own directory is found from an address
// inside it, so a copied simulator reads the file beside the copy, wherever the host loaded it.
#include "kqSimIni.h"

#include "pxidrivertools/winlap/kqWindows.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace nKqTalvoren_16_2 {
namespace nKqSimulator {

namespace {

// Only the ends are cut and blanks inside the text stay. Text made up of blanks alone comes back
// empty, which parse() relies on to skip blank lines.
std::string trim(const std::string& text) {
  const char* const blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// section() returns a reference, so its answer for a missing section must outlive the call.
const std::map<std::string, std::string> kNoKeys;

// The value of a "Key = Value" line. A ';' or '#' that begins the value or follows white space
// starts a comment, as in the README's example, except inside a leading double-quoted part; then
// a value in double quotes loses them (keeping its inner spaces and any ';' or '#').
std::string valueOf(const std::string& text) {
  std::string value = trim(text);
  size_t from = 0;
  if (!value.empty() && value[0] == '"') {
    const size_t close = value.find('"', 1);
    from = close == std::string::npos ? value.size() : close + 1;
  }
  for (size_t i = from; i < value.size(); ++i) {
    if ((value[i] == ';' || value[i] == '#') && (i == 0 || value[i - 1] == ' ' || value[i - 1] == '\t')) {
      value = trim(value.substr(0, i));
      break;
    }
  }
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

// Changes only A to Z, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return text;
}

// Old sections go before the file is opened, so a failed reload leaves none behind. Binary mode
// keeps each '\r', which trim() removes later.
bool tSimIni::load(const std::wstring& path) {
  m_Found = false;
  m_Sections.clear();
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return false;
  std::string text;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  fclose(file);
  parse(text);
  m_Found = true;
  return true;
}

void tSimIni::parse(const std::string& input) {
  std::string text = input;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::map<std::string, std::string>* current = nullptr;  // keys before any section are ignored
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      if (close == std::string::npos) continue;
      current = &m_Sections[lowerAscii(trim(line.substr(1, close - 1)))];
      continue;
    }
    const size_t equals = line.find('=');
    if (!current || equals == std::string::npos) continue;
    const std::string key = lowerAscii(trim(line.substr(0, equals)));
    if (!key.empty()) (*current)[key] = valueOf(line.substr(equals + 1));
  }
}

const std::map<std::string, std::string>& tSimIni::section(const std::string& name) const {
  auto it = m_Sections.find(lowerAscii(name));
  return it == m_Sections.end() ? kNoKeys : it->second;
}

std::wstring simIniPathBeside(const void* addressInModule) {
  HMODULE module = nullptr;
  // The flags make the call take an address instead of a name and leave the reference count alone,
  // so no FreeLibrary is due.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(addressInModule), &module)) {
    return std::wstring();
  }
  // Paths may exceed MAX_PATH: grow until the name fits.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, buffer.data(), DWORD(buffer.size()));
    if (length == 0) return std::wstring();
    // A truncated name returns the full buffer size, so only a smaller length proves that it
    // fitted.
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      const size_t slash = path.find_last_of(L"\\/");
      path.erase(slash == std::wstring::npos ? 0 : slash + 1);
      return path + kSimIniName;
    }
    if (buffer.size() >= 32768) return std::wstring();
    buffer.resize(buffer.size() * 2);
  }
}

bool parseYesNo(const std::string& text, bool& value) {
  const std::string t = lowerAscii(text);
  if (t == "yes" || t == "true" || t == "on" || t == "1") {
    value = true;
    return true;
  }
  if (t == "no" || t == "false" || t == "off" || t == "0") {
    value = false;
    return true;
  }
  return false;
}

bool parseU32(const std::string& text, uint32_t& value) {
  // strtoull accepts a minus sign and wraps the result, so signs are refused beforehand.
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = strtoull(text.c_str(), &end, 0);
  // Rejects overflow, trailing characters and anything over 32 bits: "12x" and "4294967296" both
  // fail, leaving value unchanged.
  if (errno || *end || v > 0xFFFFFFFFull) return false;
  value = uint32_t(v);
  return true;
}

bool parseI32(const std::string& text, int32_t& value) {
  if (text.empty() || text[0] == ' ') return false;
  errno = 0;
  char* end = nullptr;
  const long long v = strtoll(text.c_str(), &end, 0);
  if (errno || *end || v < INT32_MIN || v > INT32_MAX) return false;
  value = int32_t(v);
  return true;
}

bool parseDouble(const std::string& text, double& value) {
  if (text.empty() || text[0] == ' ') return false;
  char* end = nullptr;
  const double v = strtod(text.c_str(), &end);
  if (*end) return false;
  value = v;
  return true;
}

bool parseAttributeKey(const std::string& lowerKey, uint32_t& id) {
  const std::string prefix = "attribute";
  if (lowerKey.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string digits = lowerKey.substr(prefix.size());
  // Eight digits at most keep the id within 32 bits. Upper-case digits fail, so the key must
  // already be lower-cased: "attribute1001f400" leaves "1001f400", read as 0x1001F400.
  if (digits.empty() || digits.size() > 8 || digits.find_first_not_of("0123456789abcdef") != std::string::npos) {
    return false;
  }
  id = uint32_t(strtoul(digits.c_str(), nullptr, 16));
  return true;
}

}  // namespace nKqSimulator
}  // namespace nKqTalvoren_16_2
