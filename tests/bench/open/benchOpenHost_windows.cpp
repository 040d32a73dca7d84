// The open benchmark's host services on Windows, and under Wine.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <process.h>

#include "bench/open/benchOpenHost.h"

namespace nKqTalvoren_16_2 {
namespace nBenchOpen {

// GetModuleFileNameA returns the length without the terminator, or 0 on failure, which gives an
// empty path.
std::string programPath() {
  char path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return std::string(path, length);
}

int runProgram(const std::string& program, const std::vector<std::string>& arguments) {
  // The runtime joins the words with spaces into one command line: quote each of them.
  std::vector<std::string> words = {"\"" + program + "\""};
  for (const std::string& a : arguments) words.push_back("\"" + a + "\"");
  std::vector<const char*> argv;
  // The pointers stay valid only while words is unchanged, so the list is completed first.
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  // The file name goes in unquoted; only the words of the command line carry quotes. _P_WAIT makes
  // the call return the child's exit code.
  const intptr_t code = _spawnv(_P_WAIT, program.c_str(), argv.data());
  return code < 0 ? -1 : static_cast<int>(code);
}

std::string machineText() {
  // The preset text remains when the registry has no processor name.
  char cpu[256] = "unknown";
  DWORD size = sizeof cpu;
  RegGetValueA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "ProcessorNameString",
               RRF_RT_REG_SZ, nullptr, cpu, &size);
  SYSTEM_INFO system{};
  GetNativeSystemInfo(&system);
  MEMORYSTATUSEX memory{};
  // Windows requires the size to be set before the call.
  memory.dwLength = sizeof memory;
  GlobalMemoryStatusEx(&memory);
  return std::string(cpu) + ", " + std::to_string(system.dwNumberOfProcessors) + " logical cores, memory " +
         std::to_string(memory.ullTotalPhys / (1024 * 1024)) + " MiB";
}

std::string platformText() {
  using tWineVersion = const char*(__cdecl*)();
  // Every Windows process already has ntdll loaded, so nothing needs freeing. Only Wine's copy
  // exports wine_get_version.
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  auto wineVersion =
      ntdll ? reinterpret_cast<tWineVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version")))
            : nullptr;
  return wineVersion ? std::string("Wine ") + wineVersion() : "Windows";
}

}  // namespace nBenchOpen
}  // namespace nKqTalvoren_16_2
