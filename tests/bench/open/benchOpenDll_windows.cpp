// Benchmark of the first open through SMBIOS discovery of the built kqtarvol.dll, loaded as a
// host loads it, against the floor of listing and reading the same files with the fewest Windows
// calls.
//
// The host points the registry value "Path" at a scratch install tree of N descriptions (the
// matching one last in key order), loads the DLL and replaces its import of
// GetSystemFirmwareTable with a table of the maker's machine; the controller driver double
// beside the program refuses every session. Every measurement runs in a fresh process (the
// program runs itself with --measure): R rounds (--runs R, 7 by default), each one process per N
// in turn. Printed per N, medians over the rounds with the ratios' least and greatest:
//   floor   FindFirstFileExW (basic information, large fetch) over "*.ini", then CreateFileW,
//           one ReadFile and CloseHandle per file; the best of one run before and one after
//   +dll    the floor plus loading and freeing a tiny C DLL once: what the driver attempt that
//           every discovery makes costs at least
//   first   the process's first nKQTALVOREN100_openList (the DLL already loaded)
//   ratio   first / floor and first / (floor + dll), median [least, greatest]
//   plain   the floor with FindFirstFileW, as it was measured before; first / plain
//   reopen  an open after the last close: discovery again, install path and SMBIOS copy cached
// The last lines ("ratio NAME median min max") are what scripts/bench collects.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/open/benchOpenHost.h"
#include "bench/open/benchOpenTree.h"
#include "kqDoubleState.h"
#include "kqtarvol.h"
#include "pxidrivertools/registry/user/cRegistryHelper.h"
#include "pxidrivertools/winlap/registry/tTestRegistry.h"
#include "support/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace nBenchOpen {
namespace {

namespace fs = std::filesystem;
using tClock = std::chrono::steady_clock;

const std::string kInstallKey = "SOFTWARE\\Brannoc\\Osterlund\\CurrentVersion";
constexpr int kDefaultRuns = 7;
// The double returns this nonzero code for every KQCNTDRV_openController call, so an open can find
// its controller only by matching the SMBIOS product name.
constexpr int32_t kNoSession = -26950;
constexpr DWORD kRawSmbios = 0x52534D42;  // 'RSMB'

double secondsSince(tClock::time_point start) { return std::chrono::duration<double>(tClock::now() - start).count(); }

// Holds the raw SMBIOS block at namespace reach because the GetSystemFirmwareTable signature
// leaves no room for a context argument. measure() has to fill it before the first open; until
// then the fake reports a table of size 0.
std::vector<uint8_t>& firmwareBlock() {
  static std::vector<uint8_t> block;
  return block;
}

// Follows the calling pattern of the real function: the return value is the size needed, whether
// or not anything was copied. A caller can pass a null buffer to learn the size, allocate, and
// call again. A buffer that is too small is left untouched, and any provider other than 'RSMB'
// gets 0.
UINT WINAPI fakeFirmwareTable(DWORD provider, DWORD, PVOID buffer, DWORD size) {
  const std::vector<uint8_t>& block = firmwareBlock();
  if (provider != kRawSmbios) return 0;
  if (buffer != nullptr && size >= block.size()) std::memcpy(buffer, block.data(), block.size());
  return UINT(block.size());
}

// Points the module's import of function from library at replacement; false when it has none.
bool patchImport(HMODULE module, const char* library, const char* function, void* replacement) {
  // A loaded module's handle is its base address, and the offsets in its headers are relative to
  // that base, so each address below is base plus offset.
  BYTE* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return false;
  // The descriptor array has no count; an entry whose Name is 0 ends it.
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name != 0;
       ++entry) {
    if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), library) != 0) continue;
    // After loading, the FirstThunk array holds resolved addresses, so the function names are
    // looked up through OriginalFirstThunk when the module has one.
    const DWORD namesAt = entry->OriginalFirstThunk != 0 ? entry->OriginalFirstThunk : entry->FirstThunk;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + namesAt);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    // Both arrays run in parallel: the name at index k belongs to the address slot at index k, so
    // the two pointers must advance together, also on continue.
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal carries no name, and its value must not be followed as an offset to
      // one.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      DWORD old = 0;
      // The page with the import slots may be read-only, so it is made writable for the one store
      // and then given back its former protection. Calls the module makes through this slot from
      // now on reach the replacement.
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old)) return false;
      slots->u1.Function = reinterpret_cast<decltype(slots->u1.Function)>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
      return true;
    }
  }
  return false;
}

// Converts UTF-8 to UTF-16; a failed conversion gives an empty string. UTF-8 never needs more
// UTF-16 units than it has bytes, so size() + 1 units always suffice.
std::wstring widen(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  const int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], int(wide.size()));
  // With length -1 the count includes the terminator: "abc" gives 4 units, and the resize leaves
  // 3.
  wide.resize(units > 0 ? size_t(units) - 1 : 0);
  return wide;
}

// The floor as it was measured before: FindFirstFileW, CreateFileW, one ReadFile, CloseHandle.
size_t listAndRead(const std::wstring& directory, size_t& files) {
  files = 0;
  size_t bytes = 0;
  // One ReadFile into this buffer takes in a whole generated description, which is only a few
  // hundred bytes long.
  static char buffer[64 * 1024];
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((directory + L"*.ini").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    HANDLE file = CreateFileW((directory + entry.cFileName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // In a do-while loop, continue still evaluates the condition, so the search moves on to the
    // next file. The skipped file is missing from the count, which measure() then finds different
    // from N.
    if (file == INVALID_HANDLE_VALUE) continue;
    DWORD read = 0;
    if (ReadFile(file, buffer, sizeof buffer, &read, nullptr)) bytes += read;
    CloseHandle(file);
    ++files;
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return bytes;
}

// Loads and frees the tiny C DLL of the load benchmark, which lies beside the program.
bool loadAndFreeTinyDll(const std::wstring& path) {
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) return false;
  FreeLibrary(module);
  return true;
}

int fail(const std::string& what) {
  std::fprintf(stderr, "bench_open_dll: %s\n", what.c_str());
  return 1;
}

struct tExports {
  nKQTALVOREN100_openList_t openList = nullptr;
  nKQTALVOREN100_closeList_t closeList = nullptr;
  nKQTALVOREN100_getStringAttribute_t getString = nullptr;
};

// Succeeds only when exactly one controller is found and its model is the matching one. The checks
// stop at the first failure, so the handle is not used after a failed open. The comparison with a
// std::string compares text, not pointers.
bool openFound(const tExports& dll, kqtarvol_handle& list) {
  uint32_t count = 0;
  const int32_t code = dll.openList(&count, &list);
  const char* model = nullptr;
  return code == 0 && count == 1 && dll.getString(list, KQTARVOL_ATTR_MODEL, &model) == 0 && model == kMatchingModel;
}

// Looks in the program's own directory first and then in its parent: for C:\b\bin\x.exe that is
// C:\b\bin, then C:\b. The altered search path makes Windows look for the DLL's dependencies
// beside the DLL. Returns null when neither place has a loadable copy.
HMODULE loadProduct() {
  const std::string program = programPath();
  const std::string directory = program.substr(0, program.find_last_of('\\'));
  for (const std::string& candidate : {directory, directory.substr(0, directory.find_last_of('\\'))}) {
    if (HMODULE module = LoadLibraryExW(widen(candidate + "\\kqtarvol.dll").c_str(), nullptr,
                                        LOAD_WITH_ALTERED_SEARCH_PATH)) {
      return module;
    }
  }
  return nullptr;
}

int measure(size_t count, const std::string& rootText, const std::string& resultPath) {
  using namespace std::string_literals;
  kqdouble_reset();
  kqdouble_forceResult("KQCNTDRV_openController", 0, kNoSession);
  firmwareBlock() = nSmbiosTest::tSmbiosTableBuilder()
                        .systemInformation(1, 2, {"Brannoc Systems", kProductName})
                        .endOfTable()
                        .rawBlock();
  nTestRegistry::tScopedKey key(kInstallKey);
  const std::string installPath = rootText + "\\";
  if (!nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, installPath + "\0"s)) {
    return fail("cannot write the install path to the registry");
  }
  HMODULE module = loadProduct();
  if (module == nullptr) return fail("kqtarvol.dll cannot be loaded");
  if (!patchImport(module, "kernel32.dll", "GetSystemFirmwareTable", reinterpret_cast<void*>(fakeFirmwareTable))) {
    return fail("kqtarvol.dll imports no GetSystemFirmwareTable from kernel32.dll");
  }
  tExports dll;
  dll.openList = reinterpret_cast<nKQTALVOREN100_openList_t>(
      reinterpret_cast<void*>(GetProcAddress(module, "nKQTALVOREN100_openList")));
  dll.closeList = reinterpret_cast<nKQTALVOREN100_closeList_t>(
      reinterpret_cast<void*>(GetProcAddress(module, "nKQTALVOREN100_closeList")));
  dll.getString = reinterpret_cast<nKQTALVOREN100_getStringAttribute_t>(
      reinterpret_cast<void*>(GetProcAddress(module, "nKQTALVOREN100_getStringAttribute")));
  if (!dll.openList || !dll.closeList || !dll.getString) return fail("kqtarvol.dll lacks an export");

  const std::string narrowDirectory = installPath + "Hardware Descriptions\\Controllers\\";
  const std::wstring directory = widen(narrowDirectory);
  const std::string program = programPath();
  const std::wstring tinyDll = widen(program.substr(0, program.find_last_of('\\') + 1) + "kqbench_tinyc.dll");
  size_t files = 0;
  tClock::time_point start = tClock::now();
  if (!loadAndFreeTinyDll(tinyDll)) return fail("kqbench_tinyc.dll cannot be loaded");
  minimalListAndRead(narrowDirectory, files);
  double floorDll = secondsSince(start);
  start = tClock::now();
  minimalListAndRead(narrowDirectory, files);
  double floor = secondsSince(start);
  if (files != count) return fail("N=" + std::to_string(count) + ": " + std::to_string(files) + " files read");
  start = tClock::now();
  listAndRead(directory, files);
  double plain = secondsSince(start);

  kqtarvol_handle list = nullptr;
  start = tClock::now();
  const bool found = openFound(dll, list);
  const double first = secondsSince(start);
  if (!found) return fail("N=" + std::to_string(count) + ": the first open did not find " + kMatchingModel);
  dll.closeList(list);
  start = tClock::now();
  minimalListAndRead(narrowDirectory, files);
  floor = std::min(floor, secondsSince(start));
  start = tClock::now();
  loadAndFreeTinyDll(tinyDll);
  minimalListAndRead(narrowDirectory, files);
  floorDll = std::min(floorDll, secondsSince(start));
  start = tClock::now();
  listAndRead(directory, files);
  plain = std::min(plain, secondsSince(start));
  double reopen = 1e30;
  for (int i = 0; i < 3; ++i) {
    start = tClock::now();
    const bool again = openFound(dll, list);
    reopen = std::min(reopen, secondsSince(start));
    if (!again) return fail("an open after the last close failed");
    dll.closeList(list);
  }
  if (kqdouble_loadCount("kqcntdrv.dll") != 4) return fail("the opens did not go through the driver double");
  FreeLibrary(module);

  std::FILE* out = std::fopen(resultPath.c_str(), "w");
  if (out == nullptr) return fail("cannot write " + resultPath);
  std::fprintf(out, "%.9g %.9g %.9g %.9g %.9g\n", floor, floorDll, plain, first, reopen);
  std::fclose(out);
  return 0;
}

struct tFigures {
  double m_Floor, m_FloorDll, m_Plain, m_First, m_Reopen;
};

tSpread spreadOver(const std::vector<tFigures>& runs, double (*value)(const tFigures&)) {
  std::vector<double> values;
  for (const tFigures& f : runs) values.push_back(value(f));
  return spreadOf(values);
}

int runAll(const std::vector<size_t>& sizes, int runs) {
  std::printf("bench_open_dll: first open of the built kqtarvol.dll through SMBIOS discovery over N controller\n"
              "descriptions, against the floor of listing and reading them with the fewest Windows calls\n");
  std::printf("machine:  %s\n", machineText().c_str());
  std::printf("build:    %s, %s\n", KQ_BENCH_BUILD_TYPE, platformText().c_str());
  std::printf("%d interleaved rounds, one fresh process per N and round; medians, ratio [least, greatest]\n", runs);
  std::fflush(stdout);
  std::random_device random;
  const fs::path root = fs::temp_directory_path() / ("kq-bench-open-dll-" + std::to_string(random()));
  const std::string program = programPath();
  int status = 0;
  std::vector<std::vector<tFigures>> figures(sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (sizes[i] == 0 || !writeInstallTree(root / std::to_string(i), sizes[i])) {
      std::fprintf(stderr, "bench_open_dll: cannot write %zu descriptions below %s\n", sizes[i], root.u8string().c_str());
      status = 1;
    }
  }
  for (int run = 0; run < runs && status == 0; ++run) {
    for (size_t i = 0; i < sizes.size() && status == 0; ++i) {
      const std::string result = (root / ("result-" + std::to_string(i) + ".txt")).u8string();
      tFigures f{};
      bool complete = runProgram(program, {"--measure", std::to_string(sizes[i]), (root / std::to_string(i)).u8string(),
                                           result}) == 0;
      std::FILE* in = complete ? std::fopen(result.c_str(), "r") : nullptr;
      complete = in != nullptr && std::fscanf(in, "%lg %lg %lg %lg %lg", &f.m_Floor, &f.m_FloorDll, &f.m_Plain,
                                              &f.m_First, &f.m_Reopen) == 5;
      if (in != nullptr) std::fclose(in);
      if (!complete) status = 1;
      figures[i].push_back(f);
    }
  }
  if (status == 0) {
    std::printf("%6s %9s %9s %9s %18s %18s %9s %7s %10s\n", "N", "floor ms", "+dll ms", "first ms", "first/floor",
                "first/(floor+dll)", "plain ms", "/plain", "reopen ms");
    for (size_t i = 0; i < sizes.size(); ++i) {
      const std::vector<tFigures>& f = figures[i];
      const tSpread toFloor = spreadOver(f, [](const tFigures& x) { return x.m_First / x.m_Floor; });
      const tSpread toDll = spreadOver(f, [](const tFigures& x) { return x.m_First / x.m_FloorDll; });
      char floorRange[32], dllRange[32];
      std::snprintf(floorRange, sizeof floorRange, "%.2f [%.2f, %.2f]", toFloor.m_Median, toFloor.m_Min, toFloor.m_Max);
      std::snprintf(dllRange, sizeof dllRange, "%.2f [%.2f, %.2f]", toDll.m_Median, toDll.m_Min, toDll.m_Max);
      std::printf("%6zu %9.2f %9.2f %9.2f %18s %18s %9.2f %7.2f %10.2f\n", sizes[i],
                  spreadOver(f, [](const tFigures& x) { return x.m_Floor; }).m_Median * 1e3,
                  spreadOver(f, [](const tFigures& x) { return x.m_FloorDll; }).m_Median * 1e3,
                  spreadOver(f, [](const tFigures& x) { return x.m_First; }).m_Median * 1e3, floorRange, dllRange,
                  spreadOver(f, [](const tFigures& x) { return x.m_Plain; }).m_Median * 1e3,
                  spreadOver(f, [](const tFigures& x) { return x.m_First / x.m_Plain; }).m_Median,
                  spreadOver(f, [](const tFigures& x) { return x.m_Reopen; }).m_Median * 1e3);
    }
    for (size_t i = 0; i < sizes.size(); ++i) {
      const tSpread toFloor = spreadOver(figures[i], [](const tFigures& x) { return x.m_First / x.m_Floor; });
      const tSpread toDll = spreadOver(figures[i], [](const tFigures& x) { return x.m_First / x.m_FloorDll; });
      std::printf("ratio dll-first/floor@%zu %.3f %.3f %.3f\n", sizes[i], toFloor.m_Median, toFloor.m_Min,
                  toFloor.m_Max);
      std::printf("ratio dll-first/floor+dll@%zu %.3f %.3f %.3f\n", sizes[i], toDll.m_Median, toDll.m_Min, toDll.m_Max);
    }
    std::fflush(stdout);
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return status;
}

}  // namespace
}  // namespace nBenchOpen
}  // namespace nKqTalvoren_16_2

int main(int argc, char** argv) {
  using namespace nKqTalvoren_16_2::nBenchOpen;
  if (argc == 5 && std::strcmp(argv[1], "--measure") == 0) {
    return measure(std::strtoul(argv[2], nullptr, 10), argv[3], argv[4]);
  }
  std::vector<size_t> sizes;
  int runs = kDefaultRuns;
  parseSizesAndRuns(argc, argv, sizes, runs);
  return runAll(sizes, runs);
}
