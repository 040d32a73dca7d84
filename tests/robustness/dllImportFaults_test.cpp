// The shipped kqtarvol.dll meeting failing Windows calls, under Wine: every run is a child
// process of its own that loads the built DLL and points the DLL's imports of the calls below at
// wrappers that count the calls of a first open through SMBIOS and the description files. Call k
// fails (once, or from then on), the others reach the system. The registry's functions, which
// the DLL resolves with GetProcAddress from advapi32 loaded on demand, are reached through its
// import of GetProcAddress.
//
// Every run must end in a code of the public header or with the controller; every file handle,
// search, module and registry key the wrapped calls handed out must be released by then; and the
// next open of the same loaded DLL, without faults, must find the controller. A name of the
// table that the DLL does not import, or a call that no open makes, fails the test: the table
// follows what the DLL calls.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kqDoubleState.h"
#include "kqtarvol.h"
#include "support/importPatch.h"
#include "support/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace {

constexpr size_t kMaxCalls = 5000;

// ---- Counting and failing ----

// The calls of an open without faults: how many of each name, and their names in order.
struct tCallLog {
  std::map<std::string, size_t> m_PerName;
  std::vector<std::string> m_Order;
};

struct tFaults {
  bool m_Armed = false;
  bool m_Persist = false;
  size_t m_Failing = 0;
  size_t m_Calls = 0;
  const char* m_FailedCall = nullptr;  // the name of call k, once reached
  tCallLog* m_Counts = nullptr;  // the calls, when counting
  // What the wrapped calls handed out and did not get back yet.
  std::set<void*> m_Handles;
  std::set<void*> m_Searches;
  std::multiset<void*> m_Modules;
  std::set<void*> m_Keys;
};
tFaults gFaults;

// A file that cannot be had, whatever the counting says: its opens fail with a sharing
// violation (locked), or, opened, its reads fail (a bad sector), or its share went away (its
// opens and the searches of its name fail).
enum class tFileFault { kNone, kLocked, kUnreadable, kGone };
struct tBadFile {
  tFileFault m_Fault = tFileFault::kNone;
  std::wstring m_Name;      // the end of its path
  std::set<HANDLE> m_Opened;  // its handles that the DLL holds
  size_t m_Refused = 0;       // opens or reads of it that failed
};
tBadFile gBadFile;

bool isBadFile(const wchar_t* path) {
  const std::wstring text = path ? path : L"";
  const std::wstring& name = gBadFile.m_Name;
  return gBadFile.m_Fault != tFileFault::kNone && text.size() >= name.size() &&
         text.compare(text.size() - name.size(), name.size(), name) == 0;
}

void reportEnd(const char* how, const void* caller);

bool isHeapCall(const char* call) {
  return std::strcmp(call, "malloc") == 0 || std::strcmp(call, "calloc") == 0 || std::strcmp(call, "realloc") == 0;
}

// Whether this call is to fail; every call of the wrappers while armed is counted. A failure
// that persists is one of that call (of the heap, for its three): a locked file, a disk
// that stays unreadable, memory that stays exhausted. An open that makes far more calls than
// a clean one is stopped before it exhausts the stack.
__attribute__((noinline)) bool fails(const char* call) {
  if (!gFaults.m_Armed) return false;
  const size_t index = gFaults.m_Calls++;
  if (index == kMaxCalls) {
    gFaults.m_Armed = false;
    reportEnd("runaway calls", nullptr);
  }
  if (gFaults.m_Counts != nullptr) {
    gFaults.m_Armed = false;  // the log allocates from the host's heap; nothing of it is counted
    ++gFaults.m_Counts->m_PerName[call];
    gFaults.m_Counts->m_Order.push_back(call);
    gFaults.m_Armed = true;
  }
  if (index == gFaults.m_Failing) {
    gFaults.m_FailedCall = call;
    return true;
  }
  const char* failed = gFaults.m_FailedCall;
  return gFaults.m_Persist && failed != nullptr &&
         (std::strcmp(call, failed) == 0 || (isHeapCall(call) && isHeapCall(failed)));
}

// The system's functions the wrappers forward to, as the DLL's import table held them.
struct tOriginals {
  HANDLE(WINAPI* createFileW)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  BOOL(WINAPI* getFileSizeEx)(HANDLE, PLARGE_INTEGER);
  BOOL(WINAPI* getFileTime)(HANDLE, LPFILETIME, LPFILETIME, LPFILETIME);
  BOOL(WINAPI* readFile)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL(WINAPI* closeHandle)(HANDLE);
  BOOL(WINAPI* getFileAttributesExW)(LPCWSTR, GET_FILEEX_INFO_LEVELS, LPVOID);
  HANDLE(WINAPI* findFirstFileExW)(LPCWSTR, FINDEX_INFO_LEVELS, LPVOID, FINDEX_SEARCH_OPS, LPVOID, DWORD);
  HANDLE(WINAPI* findFirstFileW)(LPCWSTR, LPWIN32_FIND_DATAW);
  BOOL(WINAPI* findNextFileW)(HANDLE, LPWIN32_FIND_DATAW);
  BOOL(WINAPI* findClose)(HANDLE);
  HMODULE(WINAPI* loadLibraryExW)(LPCWSTR, HANDLE, DWORD);
  BOOL(WINAPI* freeLibrary)(HMODULE);
  FARPROC(WINAPI* getProcAddress)(HMODULE, LPCSTR);
  UINT(WINAPI* getSystemFirmwareTable)(DWORD, DWORD, PVOID, DWORD);
  void*(__cdecl* malloc)(size_t);
  void*(__cdecl* calloc)(size_t, size_t);
  void*(__cdecl* realloc)(void*, size_t);
  void(__cdecl* amsgExit)(int);
  void(__cdecl* abort)();
  LONG(WINAPI* regOpenKeyExA)(HKEY, LPCSTR, DWORD, REGSAM, PHKEY);
  LONG(WINAPI* regQueryValueExA)(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
  LONG(WINAPI* regCloseKey)(HKEY);
};
tOriginals gReal;

HANDLE WINAPI fakeCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE model) {
  const bool gone = isBadFile(path) && gBadFile.m_Fault == tFileFault::kGone;
  const bool locked = isBadFile(path) && gBadFile.m_Fault == tFileFault::kLocked;
  gBadFile.m_Refused += locked || gone ? 1 : 0;
  if (fails("CreateFileW") || locked || gone) {
    SetLastError(gone ? ERROR_NETNAME_DELETED : ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE file = gReal.createFileW(path, access, share, security, disposition, flags, model);
  if (file != INVALID_HANDLE_VALUE) gFaults.m_Handles.insert(file);
  if (file != INVALID_HANDLE_VALUE && isBadFile(path)) gBadFile.m_Opened.insert(file);
  return file;
}
BOOL WINAPI fakeGetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
  if (fails("GetFileSizeEx")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return gReal.getFileSizeEx(file, size);
}
BOOL WINAPI fakeGetFileTime(HANDLE file, LPFILETIME created, LPFILETIME accessed, LPFILETIME written) {
  if (fails("GetFileTime")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return gReal.getFileTime(file, created, accessed, written);
}
BOOL WINAPI fakeReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped) {
  const bool unreadable = gBadFile.m_Opened.count(file) != 0;
  gBadFile.m_Refused += unreadable ? 1 : 0;
  if (fails("ReadFile") || unreadable) {
    if (read != nullptr) *read = 0;
    SetLastError(ERROR_CRC);  // what a bad sector gives
    return FALSE;
  }
  return gReal.readFile(file, buffer, size, read, overlapped);
}
BOOL WINAPI fakeCloseHandle(HANDLE handle) {
  gFaults.m_Handles.erase(handle);
  gBadFile.m_Opened.erase(handle);
  return gReal.closeHandle(handle);
}
BOOL WINAPI fakeGetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID data) {
  if (fails("GetFileAttributesExW")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return gReal.getFileAttributesExW(path, level, data);
}
HANDLE WINAPI fakeFindFirstFileExW(LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID found, FINDEX_SEARCH_OPS op,
                                   LPVOID filter, DWORD flags) {
  if (fails("FindFirstFileExW")) {
    SetLastError(ERROR_NOT_READY);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE search = gReal.findFirstFileExW(pattern, level, found, op, filter, flags);
  if (search != INVALID_HANDLE_VALUE) gFaults.m_Searches.insert(search);
  return search;
}
// Asked only after an open failed, to tell a file that cannot be opened from a missing one.
HANDLE WINAPI fakeFindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW found) {
  const bool gone = isBadFile(pattern) && gBadFile.m_Fault == tFileFault::kGone;
  if (fails("FindFirstFileW") || gone) {
    SetLastError(gone ? ERROR_NETNAME_DELETED : ERROR_NOT_READY);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE search = gReal.findFirstFileW(pattern, found);
  if (search != INVALID_HANDLE_VALUE) gFaults.m_Searches.insert(search);
  return search;
}
BOOL WINAPI fakeFindNextFileW(HANDLE search, LPWIN32_FIND_DATAW found) {
  if (fails("FindNextFileW")) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  return gReal.findNextFileW(search, found);
}
BOOL WINAPI fakeFindClose(HANDLE search) {
  gFaults.m_Searches.erase(search);
  return gReal.findClose(search);
}
HMODULE WINAPI fakeLoadLibraryExW(LPCWSTR name, HANDLE file, DWORD flags) {
  if (fails("LoadLibraryExW")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  HMODULE module = gReal.loadLibraryExW(name, file, flags);
  if (module != nullptr) gFaults.m_Modules.insert(module);
  return module;
}
BOOL WINAPI fakeFreeLibrary(HMODULE module) {
  const auto held = gFaults.m_Modules.find(module);
  if (held != gFaults.m_Modules.end()) gFaults.m_Modules.erase(held);
  return gReal.freeLibrary(module);
}
UINT WINAPI fakeGetSystemFirmwareTable(DWORD provider, DWORD id, PVOID buffer, DWORD size);
LONG WINAPI fakeRegOpenKeyExA(HKEY key, LPCSTR path, DWORD options, REGSAM access, PHKEY opened) {
  if (fails("RegOpenKeyExA")) return ERROR_ACCESS_DENIED;
  const LONG result = gReal.regOpenKeyExA(key, path, options, access, opened);
  if (result == ERROR_SUCCESS) gFaults.m_Keys.insert(*opened);
  return result;
}
LONG WINAPI fakeRegCloseKey(HKEY key) {
  gFaults.m_Keys.erase(key);
  return gReal.regCloseKey(key);
}
LONG WINAPI fakeRegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) {
  if (fails("RegQueryValueExA")) return ERROR_ACCESS_DENIED;
  return gReal.regQueryValueExA(key, name, reserved, type, data, size);
}
// The registry's functions come from here: they are handed out wrapped.
// "GetProcAddress(name)": a text that lives as long as the process, as call names must.
const char* procAddressCall(LPCSTR name, bool byName) {
  static std::set<std::string> labels;
  return labels.insert(std::string("GetProcAddress(") + (byName ? name : "#") + ")").first->c_str();
}

FARPROC WINAPI fakeGetProcAddress(HMODULE module, LPCSTR name) {
  const bool byName = HIWORD(reinterpret_cast<uintptr_t>(name)) != 0;
  if (fails(procAddressCall(name, byName))) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  FARPROC address = gReal.getProcAddress(module, name);
  if (address == nullptr || !byName) return address;
  if (std::strcmp(name, "RegOpenKeyExA") == 0) {
    gReal.regOpenKeyExA = reinterpret_cast<decltype(gReal.regOpenKeyExA)>(reinterpret_cast<void*>(address));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&fakeRegOpenKeyExA));
  }
  if (std::strcmp(name, "RegCloseKey") == 0) {
    gReal.regCloseKey = reinterpret_cast<decltype(gReal.regCloseKey)>(reinterpret_cast<void*>(address));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&fakeRegCloseKey));
  }
  if (std::strcmp(name, "RegQueryValueExA") == 0) {
    gReal.regQueryValueExA = reinterpret_cast<decltype(gReal.regQueryValueExA)>(reinterpret_cast<void*>(address));
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&fakeRegQueryValueExA));
  }
  return address;
}
void* __cdecl fakeMalloc(size_t size) {
  if (fails("malloc")) {
    errno = ENOMEM;
    return nullptr;
  }
  return gReal.malloc(size);
}
void* __cdecl fakeCalloc(size_t count, size_t size) {
  if (fails("calloc")) {
    errno = ENOMEM;
    return nullptr;
  }
  return gReal.calloc(count, size);
}
void* __cdecl fakeRealloc(void* block, size_t size) {
  if (fails("realloc")) {
    errno = ENOMEM;
    return nullptr;
  }
  return gReal.realloc(block, size);
}

// Where in the DLL the call came from, as an offset from its base (for addr2line).
std::string dllOffset(const void* address) {
  const auto base = reinterpret_cast<uintptr_t>(GetModuleHandleA("kqtarvol.dll"));
  char text[48];
  std::snprintf(text, sizeof text, "kqtarvol.dll+0x%lx", static_cast<unsigned long>(uintptr_t(address) - base));
  return text;
}

// The DLL must never end its host: a call of these is reported as the run's outcome.
void __cdecl fakeAmsgExit(int) { reportEnd("_amsg_exit", __builtin_return_address(0)); }
void __cdecl fakeAbort() { reportEnd("abort", __builtin_return_address(0)); }

// ---- The firmware table ----

const std::vector<uint8_t>& firmwareBlock() {
  static const std::vector<uint8_t> block = nSmbiosTest::tSmbiosTableBuilder()
                                                .structure(0, 0x18)
                                                .byte(4, 1)
                                                .strings({"Firmware Maker"})
                                                .systemInformation(1, 2, {"Brannoc", "Model 7301 Controller"})
                                                .endOfTable()
                                                .rawBlock();
  return block;
}
UINT WINAPI fakeGetSystemFirmwareTable(DWORD, DWORD, PVOID buffer, DWORD size) {
  if (fails("GetSystemFirmwareTable")) {
    SetLastError(ERROR_NOT_FOUND);
    return 0;
  }
  const DWORD needed = static_cast<DWORD>(firmwareBlock().size());
  if (buffer != nullptr && size >= needed) std::memcpy(buffer, firmwareBlock().data(), needed);
  return needed;
}

// ---- The table of imports ----

struct tImport {
  const char* m_Library;
  const char* m_Function;
  const void* m_Replacement;
  void** m_Original;
};

template <typename T>
void** slot(T*& original) {
  return reinterpret_cast<void**>(&original);
}

// Every Windows call of a first open that can fail, and the releases that are watched. Names
// the DLL does not import are reported: the table must follow the DLL.
const std::vector<tImport>& imports() {
  static const std::vector<tImport> table = {
      {"kernel32.dll", "CreateFileW", reinterpret_cast<const void*>(&fakeCreateFileW), slot(gReal.createFileW)},
      {"kernel32.dll", "GetFileSizeEx", reinterpret_cast<const void*>(&fakeGetFileSizeEx), slot(gReal.getFileSizeEx)},
      {"kernel32.dll", "GetFileTime", reinterpret_cast<const void*>(&fakeGetFileTime), slot(gReal.getFileTime)},
      {"kernel32.dll", "ReadFile", reinterpret_cast<const void*>(&fakeReadFile), slot(gReal.readFile)},
      {"kernel32.dll", "CloseHandle", reinterpret_cast<const void*>(&fakeCloseHandle), slot(gReal.closeHandle)},
      {"kernel32.dll", "GetFileAttributesExW", reinterpret_cast<const void*>(&fakeGetFileAttributesExW),
       slot(gReal.getFileAttributesExW)},
      {"kernel32.dll", "FindFirstFileExW", reinterpret_cast<const void*>(&fakeFindFirstFileExW),
       slot(gReal.findFirstFileExW)},
      {"kernel32.dll", "FindFirstFileW", reinterpret_cast<const void*>(&fakeFindFirstFileW), slot(gReal.findFirstFileW)},
      {"kernel32.dll", "FindNextFileW", reinterpret_cast<const void*>(&fakeFindNextFileW), slot(gReal.findNextFileW)},
      {"kernel32.dll", "FindClose", reinterpret_cast<const void*>(&fakeFindClose), slot(gReal.findClose)},
      {"kernel32.dll", "LoadLibraryExW", reinterpret_cast<const void*>(&fakeLoadLibraryExW), slot(gReal.loadLibraryExW)},
      {"kernel32.dll", "FreeLibrary", reinterpret_cast<const void*>(&fakeFreeLibrary), slot(gReal.freeLibrary)},
      {"kernel32.dll", "GetProcAddress", reinterpret_cast<const void*>(&fakeGetProcAddress), slot(gReal.getProcAddress)},
      {"kernel32.dll", "GetSystemFirmwareTable", reinterpret_cast<const void*>(&fakeGetSystemFirmwareTable),
       slot(gReal.getSystemFirmwareTable)},
      {"msvcrt.dll", "malloc", reinterpret_cast<const void*>(&fakeMalloc), slot(gReal.malloc)},
      {"msvcrt.dll", "calloc", reinterpret_cast<const void*>(&fakeCalloc), slot(gReal.calloc)},
      {"msvcrt.dll", "realloc", reinterpret_cast<const void*>(&fakeRealloc), slot(gReal.realloc)},
      {"msvcrt.dll", "_amsg_exit", reinterpret_cast<const void*>(&fakeAmsgExit), slot(gReal.amsgExit)},
      {"msvcrt.dll", "abort", reinterpret_cast<const void*>(&fakeAbort), slot(gReal.abort)},
  };
  return table;
}

// The calls that a first open must make, each at least once: a wrapper that is never reached
// tests nothing. The registry's two come through GetProcAddress. FindFirstFileW, asked only
// when a file cannot be opened, is made to be reached by the locked files below.
const char* const kExpectedCalls[] = {
    "FindFirstFileExW", "FindNextFileW", "GetFileAttributesExW", "CreateFileW",      "GetFileSizeEx",
    "GetFileTime",      "ReadFile",      "LoadLibraryExW",       "GetProcAddress(", "RegOpenKeyExA",
    "RegQueryValueExA", "GetSystemFirmwareTable",                "malloc",
};

// kqtarvol.dll of the build with the table's imports wrapped, for one run.
class tProduct {
 public:
  tProduct() {
    m_Module = nTestSupport::loadBesideProgram("kqtarvol.dll");
    if (m_Module == nullptr) return;
    for (const tImport& import : imports()) {
      void* original = nTestSupport::patchImport(m_Module, import.m_Library, import.m_Function, import.m_Replacement);
      if (original == nullptr) m_Missing += std::string(import.m_Library) + "!" + import.m_Function + " ";
      else *import.m_Original = original;
    }
    openList = reinterpret_cast<nKQTALVOREN100_openList_t>(
        reinterpret_cast<void*>(GetProcAddress(m_Module, "nKQTALVOREN100_openList")));
    closeList = reinterpret_cast<nKQTALVOREN100_closeList_t>(
        reinterpret_cast<void*>(GetProcAddress(m_Module, "nKQTALVOREN100_closeList")));
    getNthItem = reinterpret_cast<nKQTALVOREN100_getNthItem_t>(
        reinterpret_cast<void*>(GetProcAddress(m_Module, "nKQTALVOREN100_getNthItem")));
    getStringAttribute = reinterpret_cast<nKQTALVOREN100_getStringAttribute_t>(
        reinterpret_cast<void*>(GetProcAddress(m_Module, "nKQTALVOREN100_getStringAttribute")));
  }
  ~tProduct() {
    if (m_Module) FreeLibrary(m_Module);
  }
  tProduct(const tProduct&) = delete;
  tProduct& operator=(const tProduct&) = delete;

  bool ready() const { return m_Module && openList && closeList && getNthItem && getStringAttribute; }
  const std::string& missing() const { return m_Missing; }

  // One open, closed again when it gave a list: "found", "no controller" or "code N", and what
  // was wrong with it in problem.
  std::string openAndClose(std::string& problem) {
    uint32_t count = 77;
    kqtarvol_handle list = &count;
    const int32_t code = openList(&count, &list);
    if (code == 0 && count == 1 && list != nullptr) {
      kqtarvol_handle item = nullptr;
      std::string found;
      if (getNthItem(list, 0, &item) == 0) {
        for (const uint32_t id : {0u, 1u, 0x1F810u}) {
          const char* text = nullptr;
          found += (getStringAttribute(item, id, &text) == 0 && text ? text : "?") + std::string(";");
        }
      }
      closeList(list);
      if (found != "Brannoc;KQ-8840;1C,00;") problem += "found " + found + " ";
      return "found the controller";
    }
    if (count != 0 || list != nullptr) problem += "a count or a list without success ";
    if (code == 0) {
      problem += "no controller although its description is there ";
      return "no controller";
    }
    const char* name = nullptr;
    const char* meaning = nullptr;
    if (kqtarvol_status_describe(code, &name, &meaning) == 0) problem += "undocumented code ";
    return "code " + std::to_string(code);
  }

  nKQTALVOREN100_openList_t openList = nullptr;
  nKQTALVOREN100_closeList_t closeList = nullptr;
  nKQTALVOREN100_getNthItem_t getNthItem = nullptr;
  nKQTALVOREN100_getStringAttribute_t getStringAttribute = nullptr;

 private:
  HMODULE m_Module = nullptr;
  std::string m_Missing;
};

// ---- Install tree and registry ----

constexpr const char* kInstallKey = "SOFTWARE\\Brannoc\\Osterlund\\CurrentVersion";

class tInstall {
 public:
  tInstall() {
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof temp, temp);
    m_Root = std::string(temp) + "kqtarvol-dll-faults-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(m_Root.c_str(), nullptr);
    CreateDirectoryA((m_Root + "Hardware Descriptions").c_str(), nullptr);
    CreateDirectoryA(controllers().c_str(), nullptr);
    m_Ready = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, nullptr, 0, KEY_READ | KEY_WRITE | KEY_WOW64_32KEY,
                              nullptr, &m_Key, nullptr) == ERROR_SUCCESS;
    DWORD size = sizeof m_OldPath;
    m_HadPath = m_Ready && RegQueryValueExA(m_Key, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(m_OldPath),
                                            &size) == ERROR_SUCCESS;
    m_OldPathSize = size;
    m_Ready = m_Ready && RegSetValueExA(m_Key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_Root.c_str()),
                                        static_cast<DWORD>(m_Root.size() + 1)) == ERROR_SUCCESS;
  }
  ~tInstall() {
    for (const std::string& name : m_Files) DeleteFileA((controllers() + "\\" + name).c_str());
    RemoveDirectoryA(controllers().c_str());
    RemoveDirectoryA((m_Root + "Hardware Descriptions").c_str());
    RemoveDirectoryA(m_Root.c_str());
    if (m_Key == nullptr) return;
    if (m_HadPath) RegSetValueExA(m_Key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_OldPath), m_OldPathSize);
    else RegDeleteValueA(m_Key, "Path");
    RegCloseKey(m_Key);
  }
  tInstall(const tInstall&) = delete;
  tInstall& operator=(const tInstall&) = delete;

  bool ready() const { return m_Ready; }
  std::string controllers() const { return m_Root + "Hardware Descriptions\\Controllers"; }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(controllers() + "\\" + name, std::ios::binary) << text;
    m_Files.push_back(name);
  }

 private:
  std::string m_Root;
  std::vector<std::string> m_Files;
  HKEY m_Key = nullptr;
  bool m_Ready = false;
  bool m_HadPath = false;
  char m_OldPath[MAX_PATH * 4] = "";
  DWORD m_OldPathSize = 0;
};

std::string leftOpen() {
  std::string open;
  if (!gFaults.m_Handles.empty()) open += std::to_string(gFaults.m_Handles.size()) + " file handles ";
  if (!gFaults.m_Searches.empty()) open += std::to_string(gFaults.m_Searches.size()) + " searches ";
  if (!gFaults.m_Modules.empty()) open += std::to_string(gFaults.m_Modules.size()) + " modules ";
  if (!gFaults.m_Keys.empty()) open += std::to_string(gFaults.m_Keys.size()) + " registry keys ";
  return open;
}

void resetWatch() {
  gFaults.m_Handles.clear();
  gFaults.m_Searches.clear();
  gFaults.m_Modules.clear();
  gFaults.m_Keys.clear();
}

struct tRun {
  bool m_Reached = false;
  std::string m_Call;
  std::string m_Outcome;
  std::string m_Problem;
  size_t m_Calls = 0;
};

// The child's result file: reached, call, outcome, problem, calls, one a line.
std::string& resultPath() {
  static std::string path;
  return path;
}
void writeResult(const tRun& run) {
  std::ofstream out(resultPath(), std::ios::binary | std::ios::trunc);
  out << (run.m_Reached ? "reached" : "missed") << "\n"
      << run.m_Call << "\n"
      << run.m_Outcome << "\n"
      << run.m_Problem << "\n"
      << run.m_Calls << "\n";
}

// A crash of the child is an outcome too: reported, and the child ends without the debugger.
LONG WINAPI reportCrash(EXCEPTION_POINTERS* exception) {
  tRun run;
  run.m_Reached = gFaults.m_FailedCall != nullptr;
  run.m_Call = run.m_Reached ? gFaults.m_FailedCall : "";
  run.m_Outcome = "crashed";
  char code[32];
  std::snprintf(code, sizeof code, "exception 0x%08lx", exception->ExceptionRecord->ExceptionCode);
  run.m_Problem = std::string("crashed with ") + code + " at " + dllOffset(exception->ExceptionRecord->ExceptionAddress);
  writeResult(run);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

void reportEnd(const char* how, const void* caller) {
  tRun run;
  run.m_Reached = gFaults.m_FailedCall != nullptr;
  run.m_Call = run.m_Reached ? gFaults.m_FailedCall : "";
  run.m_Outcome = std::string("ended by ") + how;
  run.m_Problem = "the DLL ended the process (" + std::string(how) + (caller ? " from " + dllOffset(caller) : "") + ")";
  writeResult(run);
  TerminateProcess(GetCurrentProcess(), 3);
}
void reportAbort(int) { reportEnd("SIGABRT", nullptr); }

// The thread that makes a run's opens: the one that loads the DLL, or another thread of the host,
// started before the load or after it (a thread's first C++ exception in the DLL must cost no
// heap, which may refuse by then).
enum class tOpener { kLoadingThread, kThreadStartedBefore, kThreadStartedAfter };

// The faulty open of a run and its checks, then the next open without faults.
void openAndCheck(tProduct& product, size_t k, bool persist, tCallLog* counts, tRun& run) {
  resetWatch();
  kqdouble_reset();
  kqdouble_forceResult("KQCNTDRV_openController", 0, -26950);  // no session: SMBIOS decides
  gFaults = tFaults{true, persist, k, 0, nullptr, counts, {}, {}, {}, {}};
  run.m_Outcome = product.openAndClose(run.m_Problem);
  gFaults.m_Armed = false;
  run.m_Calls = gFaults.m_Calls;
  run.m_Reached = gFaults.m_FailedCall != nullptr;
  run.m_Call = run.m_Reached ? gFaults.m_FailedCall : "";
  const std::string open = leftOpen();
  if (!open.empty()) run.m_Problem += "left open: " + open;
  if (kqdouble_loadCount("kqcntdrv.dll") != kqdouble_unloadCount("kqcntdrv.dll")) run.m_Problem += "driver left loaded ";
  std::string next;
  if (product.openAndClose(next) != "found the controller" || !next.empty()) {
    run.m_Problem += "next open did not find the controller " + next;
  }
}

tRun runHere(size_t k, bool persist, tOpener opener = tOpener::kLoadingThread, tCallLog* counts = nullptr) {
  tRun run;
  std::promise<tProduct*> loaded;  // the loaded DLL for the thread started before, or null
  std::thread before;
  if (opener == tOpener::kThreadStartedBefore) {
    before = std::thread([&, product = loaded.get_future()]() mutable {
      if (tProduct* ready = product.get()) openAndCheck(*ready, k, persist, counts, run);
    });
  }
  tProduct product;
  tProduct* ready = nullptr;
  if (!product.ready()) run.m_Problem = "the DLL did not load";
  else if (!product.missing().empty()) run.m_Problem = "not imported by kqtarvol.dll, update the table: " + product.missing();
  else ready = &product;
  if (opener == tOpener::kThreadStartedBefore) {
    loaded.set_value(ready);
    before.join();
  } else if (ready != nullptr && opener == tOpener::kThreadStartedAfter) {
    std::thread([&] { openAndCheck(product, k, persist, counts, run); }).join();
  } else if (ready != nullptr) {
    openAndCheck(product, k, persist, counts, run);
  }
  return run;
}

constexpr const char* kRunVariable = "KQ_DLL_FAULT_RUN";  // "k persist opener resultfile" for a child

// One run in a child process of its own, so that each open is the process's first and a crash
// ends only the child.
tRun runInChild(size_t k, bool persist, const std::string& result, tOpener opener = tOpener::kLoadingThread) {
  DeleteFileA(result.c_str());
  const std::string value =
      std::to_string(k) + " " + (persist ? "1" : "0") + " " + std::to_string(static_cast<int>(opener)) + " " + result;
  SetEnvironmentVariableA(kRunVariable, value.c_str());
  char program[MAX_PATH * 4];
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string command = std::string("\"") + program +
                        "\" --gtest_also_run_disabled_tests --gtest_filter=DllImportFaults.DISABLED_OneRun";
  // The child's own report is its result file; its console output would only bury the parent's.
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = nul;
  startup.hStdError = nul;
  PROCESS_INFORMATION process = {};
  tRun run;
  const BOOL started =
      CreateProcessA(program, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableA(kRunVariable, nullptr);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) {
    run.m_Problem = "no child process";
    return run;
  }
  const bool ended = WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process.hProcess, 4);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::ifstream in(result, std::ios::binary);
  std::string reached;
  std::string calls;
  if (!ended || !std::getline(in, reached)) {
    run.m_Reached = true;
    run.m_Outcome = "crashed";
    run.m_Problem = ended ? "the child ended with " + std::to_string(exitCode) + " and no result" : "the child hung";
    return run;
  }
  std::getline(in, run.m_Call);
  std::getline(in, run.m_Outcome);
  std::getline(in, run.m_Problem);
  std::getline(in, calls);
  run.m_Reached = reached == "reached";
  run.m_Calls = std::strtoul(calls.c_str(), nullptr, 10);
  return run;
}

// The child's part; run only by runInChild.
TEST(DllImportFaults, DISABLED_OneRun) {
  const char* value = std::getenv(kRunVariable);
  ASSERT_NE(value, nullptr);
  char path[MAX_PATH * 4] = "";
  unsigned long k = 0;
  int persist = 0;
  int opener = 0;
  ASSERT_EQ(std::sscanf(value, "%lu %d %d %[^\n]", &k, &persist, &opener, path), 4);
  resultPath() = path;
  SetUnhandledExceptionFilter(reportCrash);
  std::signal(SIGABRT, reportAbort);
  tRun started;
  started.m_Reached = true;
  started.m_Outcome = "started";
  started.m_Problem = "the child ended before its run did";
  writeResult(started);
  writeResult(runHere(k, persist != 0, static_cast<tOpener>(opener)));
}

// The product's descriptions: two controllers, the second in key order matching, and a file that
// is no description. Returns the path of the children's result file.
std::string writeDescriptions(tInstall& install) {
  install.write("a.ini",
                "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-8830\r\n"
                "SMBIOSProduct = Model 6301\r\n[Embedded]\r\nPCISlotPath = MR00:1D,00\r\n");
  install.write("b.ini",
                "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-8840\r\n"
                "SMBIOSProduct = \"model 7301\"\r\n[Embedded]\r\nPCISlotPath = MR00:1C,00\r\n");
  install.write("broken.ini", "[Controller]\r\nType = Remote\r\n");
  return install.controllers() + "\\..\\..\\run.result";
}

TEST(DllImportFaults, EveryCallOfAFirstOpenFailsInTurn) {
  tInstall install;
  ASSERT_TRUE(install.ready());
  const std::string result = writeDescriptions(install);

  // An open without faults: what it calls.
  tCallLog log;
  const tRun clean = runHere(kMaxCalls, false, tOpener::kLoadingThread, &log);
  const std::map<std::string, size_t>& counts = log.m_PerName;
  ASSERT_EQ(clean.m_Problem, "");
  ASSERT_EQ(clean.m_Outcome, "found the controller");
  std::printf("an open without faults makes %zu counted calls:", clean.m_Calls);
  for (const auto& count : counts) std::printf(" %s %zu;", count.first.c_str(), count.second);
  std::printf("\n");
  for (const char* call : kExpectedCalls) {
    size_t made = 0;
    for (const auto& count : counts) made += count.first.rfind(call, 0) == 0 ? count.second : 0;
    EXPECT_GT(made, 0u) << call << " is never called by a first open";
  }

  for (const bool persist : {false, true}) {
    std::printf("%s:\n", persist ? "each call failing from then on" : "each call failing once");
    std::map<std::string, std::map<std::string, size_t>> outcomes;  // per call name
    size_t k = 0;
    for (; k < clean.m_Calls + 1; ++k) {
      const tRun run = runInChild(k, persist, result);
      if (!run.m_Reached) break;
      if (!run.m_Problem.empty()) ADD_FAILURE() << "call " << k << " (" << run.m_Call << "): " << run.m_Problem;
      std::printf("  call %zu, %s: %s\n", k, run.m_Call.c_str(), run.m_Outcome.c_str());
      ++outcomes[run.m_Call][run.m_Outcome];
    }
    DeleteFileA(result.c_str());
    EXPECT_EQ(k, clean.m_Calls) << "every counted call of the clean open is reached";
    for (const auto& call : outcomes) {
      std::printf("  %s:", call.first.c_str());
      for (const auto& outcome : call.second) std::printf(" %zu %s;", outcome.second, outcome.first.c_str());
      std::printf("\n");
    }
  }
}

// The heap refusing from some call on, the open made by another thread of the host than the one
// that loaded the DLL: that thread's first C++ exception in the DLL (std::bad_alloc, mostly) must
// need no heap either. Every fifth heap call of a clean open and the last, on a thread started
// before the load and on one started after it.
TEST(DllImportFaults, AnotherThreadsFirstExceptionWhileTheHeapRefuses) {
  tInstall install;
  ASSERT_TRUE(install.ready());
  const std::string result = writeDescriptions(install);
  tCallLog log;
  ASSERT_EQ(runHere(kMaxCalls, false, tOpener::kLoadingThread, &log).m_Outcome, "found the controller");
  std::vector<size_t> heapCalls;
  for (size_t i = 0; i < log.m_Order.size(); ++i) {
    if (isHeapCall(log.m_Order[i].c_str())) heapCalls.push_back(i);
  }
  ASSERT_FALSE(heapCalls.empty());
  std::vector<size_t> chosen;
  for (size_t i = 0; i < heapCalls.size(); i += 5) chosen.push_back(heapCalls[i]);
  if (chosen.back() != heapCalls.back()) chosen.push_back(heapCalls.back());
  for (const tOpener opener : {tOpener::kThreadStartedBefore, tOpener::kThreadStartedAfter}) {
    const char* name = opener == tOpener::kThreadStartedBefore ? "a thread started before the load"
                                                               : "a thread started after the load";
    std::map<std::string, size_t> outcomes;
    for (const size_t k : chosen) {
      const tRun run = runInChild(k, true, result, opener);
      EXPECT_TRUE(run.m_Reached) << name << ", call " << k;
      EXPECT_EQ(run.m_Problem, "") << name << ", call " << k << " (" << run.m_Call << "): " << run.m_Outcome;
      ++outcomes[run.m_Outcome];
    }
    std::printf("%s, the heap failing from one of %zu of its calls on:", name, chosen.size());
    for (const auto& outcome : outcomes) std::printf(" %zu %s;", outcome.second, outcome.first.c_str());
    std::printf("\n");
  }
  DeleteFileA(result.c_str());
}

// Through the shipped DLL: a description that cannot be had hides no other, and is no answer of
// "none" (a matching file that is locked, unreadable or on a share gone since the listing fails
// the open with -313316); the next open, once the file reads, finds the controller.
TEST(DllImportFaults, AnUnreadableDescriptionHidesNoOtherAndIsNoAnswerOfNone) {
  tInstall install;
  ASSERT_TRUE(install.ready());
  const std::string matching =
      "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-8840\r\n"
      "SMBIOSProduct = model 7301\r\n[Embedded]\r\nPCISlotPath = MR00:1C,00\r\n";
  const std::string other =
      "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-8830\r\n"
      "SMBIOSProduct = Model 6301\r\n[Embedded]\r\nPCISlotPath = MR00:1D,00\r\n";
  install.write("bad.ini", matching);
  install.write("good.ini", other);
  static const struct {
    const char* name;
    tFileFault fault;
    bool matchingIsBad;
    const char* outcome;
  } cases[] = {
      {"locked, the matching file reads", tFileFault::kLocked, false, "found the controller"},
      {"unreadable, the matching file reads", tFileFault::kUnreadable, false, "found the controller"},
      {"the matching file locked", tFileFault::kLocked, true, "code -313316"},
      {"the matching file unreadable", tFileFault::kUnreadable, true, "code -313316"},
      // Listed, then neither opened nor found again: still no answer of "none".
      {"the matching file's share gone", tFileFault::kGone, true, "code -313316"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    install.write("bad.ini", c.matchingIsBad ? matching : other);
    install.write("good.ini", c.matchingIsBad ? other : matching);
    tProduct product;
    ASSERT_TRUE(product.ready());
    ASSERT_EQ(product.missing(), "");
    resetWatch();
    kqdouble_reset();
    kqdouble_forceResult("KQCNTDRV_openController", 0, -26950);  // no session: SMBIOS decides
    gBadFile = tBadFile{c.fault, L"\\bad.ini", {}, 0};
    // Counted but never failed: which calls the open made around the bad file.
    tCallLog log;
    gFaults = tFaults{true, false, kMaxCalls, 0, nullptr, &log, {}, {}, {}, {}};
    std::string problem;
    const std::string outcome = product.openAndClose(problem);
    gFaults.m_Armed = false;
    gBadFile.m_Fault = tFileFault::kNone;
    EXPECT_EQ(outcome, c.outcome) << problem;
    EXPECT_GT(gBadFile.m_Refused, 0u) << "the open never reached the bad file";
    if (c.fault == tFileFault::kLocked || c.fault == tFileFault::kGone) {
      EXPECT_GT(log.m_PerName["FindFirstFileW"], 0u) << "a file that cannot be opened is told from a missing one by a search";
    }
    EXPECT_EQ(leftOpen(), "");
    problem.clear();
    EXPECT_EQ(product.openAndClose(problem), "found the controller") << "the file reads again";
    EXPECT_EQ(problem, "");
  }
}

}  // namespace
}  // namespace nKqTalvoren_16_2
