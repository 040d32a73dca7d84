#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <vector>

#include "platform/probePlatform.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {
namespace nProbePlatform {

namespace {

std::wstring wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  // The first call only measures. Because the length is passed explicitly, no terminator is
  // counted; a length of zero would make the call fail, hence the early return for empty text.
  const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], count);
  return out;
}

std::string narrow(const wchar_t* text, size_t length) {
  if (length == 0) return std::string();
  const int count = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), &out[0], count, nullptr, nullptr);
  return out;
}

std::string stringValue(const std::vector<unsigned char>& data, const wchar_t* block, const wchar_t* name) {
  std::wstring path = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), path.c_str(), &value, &length) || value == nullptr || length == 0) return "";
  const wchar_t* text = static_cast<const wchar_t*>(value);
  // The reported length may include the terminator, so the text ends at the first null or at the
  // length, whichever comes first.
  size_t count = 0;
  while (count < length && text[count] != L'\0') ++count;
  return narrow(text, count);
}

}  // namespace

void* loadLibraryByName(const char* name, uint32_t& win32Error) {
  HMODULE module = LoadLibraryW(wide(name).c_str());
  win32Error = module ? 0 : GetLastError();
  return module;
}

void* libraryOrdinal(void* module, uint16_t ordinal) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), MAKEINTRESOURCEA(ordinal)));
}

void freeLibrary(void* module) {
  if (module) FreeLibrary(static_cast<HMODULE>(module));
}

std::string modulePath(void* module) {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return "";
    // A truncated path returns the full buffer size, so only a smaller length is complete;
    // otherwise the buffer doubles, 260 to 520 and so on.
    if (length < buffer.size()) return narrow(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

bool readFileVersion(const std::string& path, tFileVersion& version) {
  version = tFileVersion();
  const std::wstring file = wide(path);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return false;
  std::vector<unsigned char> data(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return false;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) return false;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  version.m_Present = true;
  // Each 32-bit half packs two parts: 0x00100002 gives 16, then 2.
  version.m_Parts[0] = HIWORD(fixed->dwFileVersionMS);
  version.m_Parts[1] = LOWORD(fixed->dwFileVersionMS);
  version.m_Parts[2] = HIWORD(fixed->dwFileVersionLS);
  version.m_Parts[3] = LOWORD(fixed->dwFileVersionLS);
  // The strings of the first language the resource lists.
  struct tTranslation {
    WORD m_Language, m_CodePage;
  };
  if (VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length) && length >= sizeof(tTranslation)) {
    const auto* translation = static_cast<const tTranslation*>(value);
    wchar_t block[16];
    // Language 0x0409 with code page 0x04b0 gives "040904b0", the name of the string block.
    swprintf(block, 16, L"%04x%04x", translation->m_Language, translation->m_CodePage);
    version.m_SpecialBuild = stringValue(data, block, L"SpecialBuild");
  }
  return true;
}

}  // namespace nProbePlatform
}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
