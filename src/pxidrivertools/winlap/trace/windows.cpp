// The trace's outputs through Windows: OutputDebugStringW, files appended with FILE_APPEND_DATA
// (each write lands whole at the end, whichever thread or process writes), and the loader's view
// of libraries.
#include "pxidrivertools/winlap/kqWindows.h"
#include "pxidrivertools/winlap/trace/kqTraceOutput.h"

#include <algorithm>

#include "pxidrivertools/winlap/codepage/kqUtf.h"
#include "pxidrivertools/winlap/registry/kqRegistry.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {

std::wstring toWide(const std::string& utf8) {
  if (utf8.empty() || utf8.size() > 0x7FFFFFFF) return std::wstring();
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (units <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], units);
  return wide;
}

std::string toUtf8(const std::wstring& wide) {
  std::string out;
  appendUtf8(reinterpret_cast<const char16_t*>(wide.c_str()), out);
  return out;
}

constexpr uint32_t kMostRegistryBytes = 0x10000;

// Named by its full path: a bare name would have the loader search the directories first.
bool registryLibraryLoaded() {
  wchar_t path[MAX_PATH + 32];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  lstrcpyW(path + length, L"\\advapi32.dll");
  return GetModuleHandleW(path) != nullptr;
}

}  // namespace

bool ReadEnvironmentText(const char* name, std::string& value) {
  const std::wstring wideName = toWide(name);
  // Asked for the size first, so that an unset variable costs one call and no memory.
  const DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (needed == 0) return false;
  std::wstring text(needed, L'\0');
  const DWORD length = GetEnvironmentVariableW(wideName.c_str(), &text[0], needed);
  if (length == 0 || length >= needed) return false;
  text.resize(length);
  value = toUtf8(text);
  return true;
}

// Through the platform's own registry calls, not the table that tests change: the switch is no
// part of what they count or fail. Only where advapi32.dll is loaded already (services and nearly
// every program with a window): loading it for the switch alone would cost a host that asked for
// nothing about what a whole discovery costs.
bool ReadSwitchFromRegistry(const char* keyPath, const char* valueName, std::string& text) {
  if (!registryLibraryLoaded()) return false;
  const tRegistryCalls& calls = nativeRegistryCalls();
  tRegistryHandle key = nullptr;
  if (calls.openKey(keyPath, &key) != 0) return false;
  uint32_t type = 0;
  uint32_t size = 0;
  bool found = calls.queryValue(key, valueName, &type, nullptr, &size) == 0 && type == REG_SZ &&
               size != 0 && size < kMostRegistryBytes;
  if (found) {
    std::string data(size, '\0');
    found = calls.queryValue(key, valueName, &type, reinterpret_cast<unsigned char*>(&data[0]), &size) == 0 &&
            type == REG_SZ;
    if (found) {
      data.resize(std::min<size_t>(size, data.size()));
      data.resize(std::min(data.find('\0'), data.size()));
      text.swap(data);
    }
  }
  calls.closeKey(key);
  return found && !text.empty();
}

void WriteDebugText(const std::string& utf8) {
  const std::wstring wide = toWide(utf8);
  OutputDebugStringW(wide.c_str());
}

bool AppendToFile(const std::string& utf8Path, const std::string& bytes) {
  const std::wstring path = toWide(utf8Path);
  if (path.empty() || bytes.size() > 0x7FFFFFFF) return false;
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

uint32_t CurrentProcessId() { return GetCurrentProcessId(); }
uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

void CurrentUtcTime(tUtcTime& time) {
  SYSTEMTIME now;
  GetSystemTime(&now);
  time = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
