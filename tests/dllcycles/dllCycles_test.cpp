// kqtarvol.dll loaded and freed again and again by one host, as test executives and plug-in
// managers do: each cycle finds the controller through the driver doubles and again through
// SMBIOS with a description, reads every attribute (the bridge included) and frees the library,
// every fourth cycle with the list still open, and in two of four with the host holding the
// driver libraries itself and freeing them before or after the library. After a warm-up the process must keep nothing: not a
// TLS index, not a handle, not a heap block, no more than a few pages of committed memory. The shipped simulators
// are read the same way by a small host in a folder of their own (simulatorHost.cpp).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dllcycles/cycleFigures.h"
#include "e2e_concurrency/productModule.h"
#include "kqDoubleState.h"
#include "support/controllerAnswers.h"
#include "kqtarvol.h"
#include "support/scratchDirectory.h"
#include "support/smbiosTableBuilder.h"
#include "support/threadedHosts.h"

namespace {

using kqtest::programDirectory;
using kqtest::tCycleFigures;
using kqtest::tFinder;
using nKqTalvoren_16_2::nTestSupport::tScratchDirectory;

constexpr int kWarmUp = 20;
constexpr int kCycles = 2000;
constexpr int kCheckEvery = 100;
// A few pages from one end to the other, of committed private memory: a heap that grows once is
// no cost per cycle; one heap block kept per cycle would be 32 KB and more over the 2,000 cycles.
constexpr uint64_t kMemorySlack = 4 * 4096;
// The bytes of the live blocks of every heap of the process: a 16-byte block kept per cycle is
// 32,000 bytes more; a quarter of a page leaves room for a cache of the system's filled once.
constexpr uint64_t kHeapSlack = 1024;
using kqtest::answerAsController;
using kqtest::kBridge;
using kqtest::kBridgeValue;

// ---- The firmware table the DLL reads: its import of GetSystemFirmwareTable points here ----

std::vector<uint8_t> gFirmwareBlock;

UINT WINAPI fakeGetSystemFirmwareTable(DWORD, DWORD, PVOID buffer, DWORD size) {
  const DWORD needed = static_cast<DWORD>(gFirmwareBlock.size());
  if (buffer != nullptr && size >= needed) std::memcpy(buffer, gFirmwareBlock.data(), needed);
  return needed;
}

bool patchFirmwareImport(HMODULE module) {
  auto* base = reinterpret_cast<uint8_t*>(module);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
       directory.VirtualAddress != 0 && import->Name; ++import) {
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "GetSystemFirmwareTable") != 0) continue;
      DWORD old = 0;
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old)) return false;
      slots->u1.Function = reinterpret_cast<uintptr_t>(&fakeGetSystemFirmwareTable);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
      return true;
    }
  }
  return false;
}

// ---- The install tree of the SMBIOS way: "Path" and one controller description ----

constexpr const char* kInstallKey = "SOFTWARE\\Brannoc\\Osterlund\\CurrentVersion";

class tInstallTree : public testing::Environment {
 public:
  void SetUp() override {
    const std::string root = m_Directory.text("");
    std::filesystem::create_directories(m_Directory.path("Hardware Descriptions") / "Controllers");
    std::ofstream(m_Directory.path("Hardware Descriptions") / "Controllers" / "KQ-8840.ini", std::ios::binary)
        << "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-8840\r\nSMBIOSProduct = KQ-8840\r\n"
           "[Embedded]\r\nPCISlotPath = MR00:1C,00\r\n";
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_Key,
                              nullptr),
              ERROR_SUCCESS);
    DWORD size = sizeof m_OldPath;
    m_HadPath =
        RegQueryValueExA(m_Key, "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(m_OldPath), &size) == ERROR_SUCCESS;
    m_OldPathSize = size;
    ASSERT_EQ(RegSetValueExA(m_Key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(root.c_str()),
                             static_cast<DWORD>(root.size() + 1)),
              ERROR_SUCCESS);
    gFirmwareBlock = nKqTalvoren_16_2::nSmbiosTest::systemInformationBlock("Brannoc", "KQ-8840 Embedded Controller");
  }
  void TearDown() override {
    if (m_HadPath) RegSetValueExA(m_Key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_OldPath), m_OldPathSize);
    else RegDeleteValueA(m_Key, "Path");
    RegCloseKey(m_Key);
  }

 private:
  tScratchDirectory m_Directory{"kqtarvol-dllcycles"};
  HKEY m_Key = nullptr;
  bool m_HadPath = false;
  char m_OldPath[MAX_PATH * 4] = "";
  DWORD m_OldPathSize = 0;
};

testing::Environment* const gTree = testing::AddGlobalTestEnvironment(new tInstallTree);

// ---- One cycle ----

// Opens (a fresh discovery: no list is open) and reads every attribute and the map; the list
// stays open. An empty text when everything is as the doubles and the description say.
std::string openAndReadAll(const tFinder& product, kqtarvol_handle* list) {
  uint32_t count = 0;
  const int32_t code = product.openList(&count, list);
  if (code != 0 || count != 1 || *list == nullptr) {
    return "open gave " + std::to_string(code) + ", count " + std::to_string(count);
  }
  kqtarvol_handle item = nullptr;
  if (product.getNthItem(*list, 0, &item) != 0) return "no item";
  const struct {
    uint32_t m_Id;
    const char* m_Text;
  } strings[] = {{KQTARVOL_ATTR_VENDOR, "Brannoc"}, {KQTARVOL_ATTR_MODEL, "KQ-8840"}, {0x1F810, "1C,00"}, {0x1F81F, "1C,00"}};
  for (const auto& s : strings) {
    const char* text = nullptr;
    if (product.getStringAttribute(item, s.m_Id, &text) != 0 || std::strcmp(text, s.m_Text) != 0) {
      return "string attribute " + std::to_string(s.m_Id);
    }
  }
  for (const uint32_t id : {KQTARVOL_ATTR_U32_0, KQTARVOL_ATTR_U32_10000}) {
    uint32_t value = 0;
    if (product.getU32Attribute(item, id, &value) != 0 || value != 1) return "U32 attribute " + std::to_string(id);
  }
  uint32_t value = 0;
  const int32_t bridgeCode = product.getU32Attribute(item, KQTARVOL_ATTR_BRIDGE, &value);
  if (bridgeCode != 0 || value != kBridgeValue) return "bridge attribute gave " + std::to_string(bridgeCode);
  const uint8_t* map = nullptr;
  if (product.getControllerIDSELMap(item, &map) != 0 || !kqtest::isExpectedIdselMap(map)) return "IDSEL map";
  return "";
}

// How a cycle ends: the list closed or left open at the free, and whether the host holds the
// driver libraries itself across the cycle, freeing them before or after the product.
enum class tEnding { kClosed, kListOpen, kHostFreesDriversFirst, kHostFreesDriversLast };
constexpr tEnding kEndings[] = {tEnding::kClosed, tEnding::kListOpen, tEnding::kHostFreesDriversFirst,
                                tEnding::kHostFreesDriversLast};

uint32_t sessionOpens() {
  uint32_t opens = 0;
  for (uint32_t i = 0; i < kqdouble_logSize(); ++i) {
    opens += std::strncmp(kqdouble_logEntry(i), "KQCNTDRV_openController", 23) == 0 ? 1 : 0;
  }
  return opens;
}

// Load, find through the driver, close, find through SMBIOS, close (unless the list is to stay
// open), free; an empty text when everything was as expected.
std::string cycle(tEnding ending) {
  const bool hostHolds = ending == tEnding::kHostFreesDriversFirst || ending == tEnding::kHostFreesDriversLast;
  std::vector<HMODULE> drivers;
  if (hostHolds) {
    for (const char* driver : {"\\kqcntdrv.dll", "\\kqpcibrd.dll"}) {
      drivers.push_back(LoadLibraryExA((programDirectory() + driver).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
      if (drivers.back() == nullptr) return std::string(driver) + " not loaded by the host";
    }
  }
  kqtest::tLoadedProduct loaded;
  const tFinder& product = loaded.functions();
  std::string failure = loaded.error();
  if (failure.empty() && !patchFirmwareImport(GetModuleHandleA("kqtarvol.dll"))) {
    failure = "no import of GetSystemFirmwareTable";
  }
  if (failure.empty()) {
    answerAsController();
    kqtarvol_handle list = nullptr;
    failure = openAndReadAll(product, &list);
    if (list != nullptr) product.closeList(list);
    if (failure.empty()) {
      kqdouble_forceResult("KQCNTDRV_openController", 0, -26950);  // no session: SMBIOS decides
      list = nullptr;
      failure = openAndReadAll(product, &list);
      if (failure.empty() && sessionOpens() != 2) failure = "SMBIOS way not taken";
      if (list != nullptr && (ending != tEnding::kListOpen || !failure.empty())) product.closeList(list);
    }
  }
  if (ending == tEnding::kHostFreesDriversFirst) {
    for (HMODULE driver : drivers) FreeLibrary(driver);
  }
  loaded.unload();
  if (ending == tEnding::kHostFreesDriversLast) {
    for (HMODULE driver : drivers) FreeLibrary(driver);
  }
  for (const char* name : {"kqtarvol.dll", "kqcntdrv.dll", "kqpcibrd.dll"}) {
    if (failure.empty() && GetModuleHandleA(name) != nullptr) failure = std::string(name) + " still loaded";
  }
  return failure;
}

// Another thread of the host opening, using and closing handles all along: a library that
// closes a handle twice as it is freed (the value is reused at once) closes one of these.
class tHandleUser {
 public:
  tHandleUser()
      : m_Thread([this] {
          while (!m_Stop) {
            HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
            if (event == nullptr) continue;
            if (!SetEvent(event) || WaitForSingleObject(event, 0) != WAIT_OBJECT_0 || !CloseHandle(event)) ++m_Broken;
          }
        }) {}
  ~tHandleUser() { stop(); }
  // The number of the thread's handles that stopped working under it.
  int stop() {
    m_Stop = true;
    if (m_Thread.joinable()) m_Thread.join();
    return m_Broken;
  }

 private:
  std::atomic<bool> m_Stop{false};
  std::atomic<int> m_Broken{0};
  std::thread m_Thread;
};

// The figures after the warm-up and at the end, the cycles ending each way in turn; stops early,
// with a failure, as soon as TLS indexes or handles pile up, rather than running the process
// out of TLS indexes (which ends it at once, silently).
TEST(DllCycles, LoadFindReadFreeInEveryOrderKeepsNothing) {
  tCycleFigures first;
  for (int i = 0; i < kWarmUp + kCycles; ++i) {
    const std::string failure = cycle(kEndings[i % 4]);
    ASSERT_EQ(failure, "") << "cycle " << i;
    if (i + 1 == kWarmUp) first = kqtest::cycleFigures();
    if (i + 1 > kWarmUp && (i + 1 - kWarmUp) % kCheckEvery == 0) {
      const tCycleFigures now = kqtest::cycleFigures();
      ASSERT_EQ(now.m_LowestFreeTls, first.m_LowestFreeTls) << (i + 1 - kWarmUp) << " cycles after the warm-up";
      ASSERT_LE(now.m_Handles, first.m_Handles) << (i + 1 - kWarmUp) << " cycles after the warm-up";
    }
  }
  const tCycleFigures last = kqtest::cycleFigures();
  EXPECT_EQ(last.m_LowestFreeTls, first.m_LowestFreeTls);
  EXPECT_LE(last.m_Handles, first.m_Handles);
  EXPECT_LE(last.m_PrivateBytes, first.m_PrivateBytes + kMemorySlack);
  EXPECT_LE(last.m_HeapBytes, first.m_HeapBytes + kHeapSlack);
  std::printf("after the warm-up: %s\nafter %d more cycles: %s\n", kqtest::cycleFiguresText(first).c_str(), kCycles,
              kqtest::cycleFiguresText(last).c_str());
}

// Apart from the figures above: the other thread's memory and handles come and go with it.
TEST(DllCycles, FreeingClosesNoHandleOfAnotherThread) {
  tHandleUser handleUser;
  for (int i = 0; i < kCycles / 2; ++i) ASSERT_EQ(cycle(kEndings[i % 2]), "") << "cycle " << i;
  EXPECT_EQ(handleUser.stop(), 0) << "handles of another thread closed under it";
}

// ---- The shipped simulators, read by a small host beside them ----

// Runs the host in its folder; its standard output, or a failure text starting with "!".
std::string runHost(const tScratchDirectory& folder, const std::string& arguments) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  const std::string outputFile = folder.text("host.out");
  HANDLE output = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  if (output == INVALID_HANDLE_VALUE) return "!no output file";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process = {};
  std::string command = "\"" + folder.text("kqcycles_simhost.exe") + "\" " + arguments;
  const BOOL started = CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      folder.text("").c_str(), &startup, &process);
  CloseHandle(output);
  if (!started) return "!host not started, error " + std::to_string(GetLastError());
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::ifstream in(outputFile);
  std::stringstream text;
  text << in.rdbuf();
  if (exitCode != 0) return "!host ended with " + std::to_string(exitCode) + ": " + text.str();
  return text.str();
}

TEST(DllCycles, TheShippedSimulatorsKeepNothingPerBridgeReadOrLoad) {
  const tScratchDirectory folder("kqtarvol-simhost");
  const std::string bin = programDirectory() + "\\";
  for (const char* file : {"kqtarvol.dll", "kqcycles_simhost.exe", "simulator\\kqcntdrv.dll", "simulator\\kqpcibrd.dll"}) {
    const std::string name = std::string(file).substr(std::string(file).find_last_of('\\') + 1);
    ASSERT_TRUE(CopyFileA((bin + file).c_str(), folder.text(name).c_str(), FALSE)) << file;
  }
  std::ofstream(folder.path("kqsimulator.ini"))
      << "[Controller]\nOpenSession = Yes\nVendor = Brannoc\nModel = KQ-8840\nSlotPath = 00:1C,00\n"
         "Attribute20000500 = 1\n[Bridge]\nPresent = Yes\nSlotPath = MR00:1C,00\nAttribute20000300 = 5\n";
  const std::string output = runHost(folder, std::to_string(kCycles) + " 500");
  ASSERT_NE(output.substr(0, 1), "!") << output;
  std::istringstream lines(output);
  int parts = 0;
  for (std::string part; lines >> part;) {
    tCycleFigures first, last;
    lines >> first.m_LowestFreeTls >> first.m_Handles >> first.m_PrivateBytes >> first.m_HeapBytes >>
        last.m_LowestFreeTls >> last.m_Handles >> last.m_PrivateBytes >> last.m_HeapBytes;
    ASSERT_TRUE(lines) << output;
    SCOPED_TRACE(part);
    EXPECT_EQ(last.m_LowestFreeTls, first.m_LowestFreeTls);
    EXPECT_LE(last.m_Handles, first.m_Handles);
    EXPECT_LE(last.m_PrivateBytes, first.m_PrivateBytes + kMemorySlack);
    EXPECT_LE(last.m_HeapBytes, first.m_HeapBytes + kHeapSlack);
    std::printf("%s: from %s to %s\n", part.c_str(), kqtest::cycleFiguresText(first).c_str(),
                kqtest::cycleFiguresText(last).c_str());
    ++parts;
  }
  EXPECT_EQ(parts, 2) << output;
}

}  // namespace
