// What a host pays to load and free a DLL of the project: LoadLibraryExW, GetProcAddress, one
// call and FreeLibrary, by full path, and what one such cycle leaves behind in the process (TLS
// indexes, handles, bytes in live heap blocks and private bytes). Set against the same cycle of a
// tiny C DLL (the floor) and of a small C++ DLL with the static runtime, each of the old build
// (the posix threads runtime of the test programs) and of the new one (kq_clean_runtime), and the
// shipped driver simulators. Medians of several batches; ratios are to the floor of the same run.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "soak/processFigures.h"

namespace {

using tClock = std::chrono::steady_clock;

std::wstring programDirectory() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring text(path, length);
  return text.substr(0, text.find_last_of(L"\\/") + 1);
}

enum class tCall { kTiny, kIdselMap, kSessionClose };

struct tSubject {
  const char* label;
  std::wstring path;
  const char* function;
  tCall call;
};

using tTinyFunction = int(__cdecl*)();
using tMapFunction = int32_t(__cdecl*)(void*, const uint8_t**);
using tCloseFunction = int32_t(__cdecl*)(uint32_t);

// One cycle; false when the DLL or its function cannot be had.
bool cycle(const tSubject& subject) {
  HMODULE module = LoadLibraryExW(subject.path.c_str(), nullptr, 0);
  if (module == nullptr) return false;
  void* function = reinterpret_cast<void*>(GetProcAddress(module, subject.function));
  if (function == nullptr) {
    FreeLibrary(module);
    return false;
  }
  switch (subject.call) {
    case tCall::kTiny: reinterpret_cast<tTinyFunction>(function)(); break;
    case tCall::kIdselMap: {
      const uint8_t* map = nullptr;
      reinterpret_cast<tMapFunction>(function)(nullptr, &map);
      break;
    }
    case tCall::kSessionClose: reinterpret_cast<tCloseFunction>(function)(0); break;  // no such session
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

struct tKept {
  double m_TlsIndexes = 0;
  double m_Handles = 0;
  double m_HeapBytes = 0;
  double m_PrivateBytes = 0;
};

DWORD lowestFreeTlsIndex() {
  const DWORD index = TlsAlloc();
  if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
  return index;
}

// What a cycle leaves behind, on average over some cycles after the ones already run.
tKept keptPerCycle(const tSubject& subject, int cycles) {
  const DWORD tlsBefore = lowestFreeTlsIndex();
  const kqtest::tProcessFigures before = kqtest::processFigures();
  for (int i = 0; i < cycles; ++i) cycle(subject);
  const kqtest::tProcessFigures after = kqtest::processFigures();
  const DWORD tlsAfter = lowestFreeTlsIndex();
  const auto perCycle = [cycles](double from, double to) { return (to - from) / cycles; };
  return tKept{perCycle(tlsBefore, tlsAfter), perCycle(double(before.m_Handles), double(after.m_Handles)),
               perCycle(double(before.m_HeapBytes), double(after.m_HeapBytes)),
               perCycle(double(before.m_PrivateBytes), double(after.m_PrivateBytes))};
}

long long fileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::max(1, std::atoi(argv[1])) : 25;
  // Old builds keep a TLS index per load and a process has about 1088: few enough cycles of
  // those for the whole run to stay below that.
  const int keptCycles = argc > 2 ? std::max(1, std::atoi(argv[2])) : 40;
  const int batches = 9;
  const std::wstring dir = programDirectory();
  const char* const map = "nKQTALVOREN100_getControllerIDSELMap";
  const std::vector<tSubject> subjects = {
      {"tiny C DLL (floor)", dir + L"kqbench_tinyc.dll", "kqbench_tiny", tCall::kTiny},
      {"C++ DLL, old build", dir + L"kqbench_tinycpp.dll", "kqbench_tiny", tCall::kTiny},
      {"C++ DLL, new build", dir + L"kqbench_tinycpp_clean.dll", "kqbench_tiny", tCall::kTiny},
      {"kqtarvol.dll, old build", dir + L"kqbench_old\\kqtarvol.dll", map, tCall::kIdselMap},
      {"kqtarvol.dll, win32, no release", dir + L"kqbench_w32\\kqtarvol.dll", map, tCall::kIdselMap},
      {"kqtarvol.dll as built", dir + L"kqtarvol.dll", map, tCall::kIdselMap},
      {"kqtarvol.dll stripped", dir + L"kqbench_stripped\\kqtarvol.dll", map, tCall::kIdselMap},
      {"kqcntdrv.dll sim, old", dir + L"kqbench_old\\kqcntdrv.dll", "KQCNTDRV_closeController", tCall::kSessionClose},
      {"kqcntdrv.dll simulator", dir + L"simulator\\kqcntdrv.dll", "KQCNTDRV_closeController", tCall::kSessionClose},
      {"kqpcibrd.dll sim, old", dir + L"kqbench_old\\kqpcibrd.dll", "KqPciBrd_CloseSession", tCall::kSessionClose},
      {"kqpcibrd.dll simulator", dir + L"simulator\\kqpcibrd.dll", "KqPciBrd_CloseSession", tCall::kSessionClose},
  };
  using tWineVersion = const char*(__cdecl*)();
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  auto wineVersion =
      ntdll ? reinterpret_cast<tWineVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
            : nullptr;
  std::printf("DLL load cycle (LoadLibraryExW + GetProcAddress + call + FreeLibrary), %s, %s build\n",
              wineVersion ? (std::string("Wine ") + wineVersion()).c_str() : "Windows", KQ_BENCH_BUILD_TYPE);
  std::printf("%d batches of %d cycles, median per cycle; kept per cycle over %d more cycles\n\n", batches, cycles,
              keptCycles);
  std::printf("%-31s %9s %10s %8s %6s %8s %10s %10s\n", "DLL", "bytes", "us/cycle", "x floor", "TLS", "handles",
              "heap B", "private B");
  // Warm the file cache and the loader's own state once for every DLL.
  for (const tSubject& s : subjects) cycle(s);
  double floor = 0;
  int status = 0;
  for (const tSubject& s : subjects) {
    const double us = measure(s, cycles, batches);
    if (us < 0) {
      std::printf("%-31s cannot be loaded\n", s.label);
      status = 1;
      continue;
    }
    if (floor == 0) floor = us;
    const tKept kept = keptPerCycle(s, keptCycles);
    std::printf("%-31s %9lld %10.1f %8.2f %6.2f %8.2f %10.0f %10.0f\n", s.label, fileSize(s.path), us, us / floor,
                kept.m_TlsIndexes, kept.m_Handles, kept.m_HeapBytes, kept.m_PrivateBytes);
  }
  return status;
}
