// What a host pays to load the product: LoadLibraryExW, GetProcAddress, one call and FreeLibrary
// of kqtarvol.dll, as built and with its debug information stripped (the shipped form), set
// against the same cycle of a tiny C DLL (the floor) and of a small C++ DLL that links the same
// static runtime. Each DLL is loaded by full path from the program's directory. Medians of
// several batches; the ratios are to the floor of the same run.
//
// It also reports how many TLS indexes one cycle leaves allocated: a DLL that links the threads
// runtime statically takes one at each load and never gives it back, and a process has only
// about 1088, so the cycles are kept few enough for the whole run to stay below that.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tClock = std::chrono::steady_clock;

std::wstring programDirectory() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring text(path, length);
  return text.substr(0, text.find_last_of(L"\\/") + 1);
}

struct tSubject {
  const char* label;
  std::wstring path;
  const char* function;
};

using tTinyFunction = int(__cdecl*)();
using tMapFunction = int32_t(__cdecl*)(void*, const uint8_t**);

// One cycle; false when the DLL or its function cannot be had.
bool cycle(const tSubject& subject) {
  HMODULE module = LoadLibraryExW(subject.path.c_str(), nullptr, 0);
  if (module == nullptr) return false;
  FARPROC function = GetProcAddress(module, subject.function);
  if (function == nullptr) {
    FreeLibrary(module);
    return false;
  }
  if (std::string(subject.function) == "kqbench_tiny") {
    reinterpret_cast<tTinyFunction>(reinterpret_cast<void*>(function))();
  } else {
    const uint8_t* map = nullptr;
    reinterpret_cast<tMapFunction>(reinterpret_cast<void*>(function))(nullptr, &map);
  }
  FreeLibrary(module);
  return true;
}

// Median microseconds of one cycle over batches of the given size.
double measure(const tSubject& subject, int cycles, int batches) {
  std::vector<double> perCycle;
  for (int b = 0; b < batches; ++b) {
    const auto start = tClock::now();
    for (int i = 0; i < cycles; ++i) {
      if (!cycle(subject)) return -1;
    }
    const std::chrono::duration<double, std::micro> spent = tClock::now() - start;
    perCycle.push_back(spent.count() / cycles);
  }
  std::sort(perCycle.begin(), perCycle.end());
  return perCycle[perCycle.size() / 2];
}

// TLS indexes a cycle leaves allocated: the lowest free index before and after some cycles.
double tlsIndexesLeftPerCycle(const tSubject& subject, int cycles) {
  const DWORD before = TlsAlloc();
  TlsFree(before);
  for (int i = 0; i < cycles; ++i) cycle(subject);
  const DWORD after = TlsAlloc();
  TlsFree(after);
  return (double(after) - double(before)) / cycles;
}

long long fileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25;
  const int batches = 9;
  const std::wstring dir = programDirectory();
  const std::vector<tSubject> subjects = {
      {"tiny C DLL (floor)", dir + L"kqbench_tinyc.dll", "kqbench_tiny"},
      {"C++ DLL, static runtime", dir + L"kqbench_tinycpp.dll", "kqbench_tiny"},
      {"kqtarvol.dll as built", dir + L"kqtarvol.dll", "nKQTALVOREN100_getControllerIDSELMap"},
      {"kqtarvol.dll stripped", dir + L"kqbench_stripped\\kqtarvol.dll", "nKQTALVOREN100_getControllerIDSELMap"},
  };
  using tWineVersion = const char*(__cdecl*)();
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  auto wineVersion =
      ntdll ? reinterpret_cast<tWineVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
            : nullptr;
  std::printf("DLL load cycle (LoadLibraryExW + GetProcAddress + call + FreeLibrary), %s, %s build\n",
              wineVersion ? (std::string("Wine ") + wineVersion()).c_str() : "Windows", KQ_BENCH_BUILD_TYPE);
  std::printf("%d batches of %d cycles, median per cycle\n\n", batches, cycles);
  std::printf("%-26s %12s %12s %10s %12s\n", "DLL", "bytes", "us/cycle", "x floor", "TLS/cycle");
  // Warm the file cache and the loader's own state once for every DLL.
  for (const tSubject& s : subjects) cycle(s);
  double floor = 0;
  int status = 0;
  for (const tSubject& s : subjects) {
    const double us = measure(s, cycles, batches);
    if (us < 0) {
      std::printf("%-26s cannot be loaded\n", s.label);
      status = 1;
      continue;
    }
    if (floor == 0) floor = us;
    std::printf("%-26s %12lld %12.1f %10.2f %12.2f\n", s.label, fileSize(s.path), us, us / floor,
                tlsIndexesLeftPerCycle(s, 10));
  }
  return status;
}
