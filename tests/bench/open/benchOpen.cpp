// Benchmark of the first open through SMBIOS discovery and of the calls a host repeats.
//
// For each N, N controller descriptions are written below a scratch install tree that the
// registry value "Path" names; the one whose SMBIOSProduct the machine's Product Name contains
// comes last in (vendor, model) order, so discovery examines every description. The controller
// driver double beside the program refuses every session, so each discovery goes through SMBIOS,
// and the firmware block comes through the SMBIOS provider's test seam. A process reads the
// install path and the SMBIOS copy only once, so every measurement runs in a fresh process (the
// program runs itself with --measure), three times per N. Printed, each the best of the runs:
//   floor    listing "*.ini" and reading every listed file's bytes through the platform layer
//   first    the process's first nKQTALVOREN100_openList: install path, SMBIOS copy, scan, match
//   ratio    first / floor
//   reopen   an open after the last close: discovery again, install path and SMBIOS copy cached
//   pair     one nKQTALVOREN100_openList + nKQTALVOREN100_closeList while another open is held
//   string   one getStringAttribute (vendor)
//   u32      one getU32Attribute of 0x10000 (a constant)
//   bridge   one getU32Attribute of 0x10001: loads the bridge driver (the double), reads, releases
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/open/benchOpenHost.h"
#include "bench/open/benchOpenTree.h"
#include "deps/kqsmbios/smbiosFakeFirmware.h"
#include "kqDoubleState.h"
#include "kqtarvol.h"
#include "pxidrivertools/registry/user/cRegistryHelper.h"
#include "pxidrivertools/stringutil/stringutil.h"
#include "pxidrivertools/winlap/files/kqFiles.h"
#include "pxidrivertools/winlap/filesystem/filesystem.h"
#include "pxidrivertools/winlap/registry/tTestRegistry.h"
#include "support/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace nBenchOpen {
namespace {

namespace fs = std::filesystem;
using tClock = std::chrono::steady_clock;

const std::string kInstallKey = "SOFTWARE\\Brannoc\\Osterlund\\CurrentVersion";
constexpr int kRunsPerSize = 3;
// What the controller driver double answers to every attempt to open a session.
constexpr int32_t kNoSession = -26950;
constexpr uint32_t kBridge = 0x42;

volatile uint32_t gSink = 0;

double secondsSince(tClock::time_point start) { return std::chrono::duration<double>(tClock::now() - start).count(); }

// Lists the files and reads all their bytes, as the database does before it parses anything.
size_t listAndRead(const std::string& pattern, size_t& files) {
  std::vector<std::string> names;
  tStatus status;
  ListFiles(pattern.c_str(), names, status);
  files = 0;
  size_t bytes = 0;
  std::vector<char> buffer(64 * 1024);
  for (const std::string& name : names) {
    std::u16string wide;
    tStatus textStatus;
    ToWide(name.c_str(), wide, kTextUtf8, textStatus);
    std::FILE* stream = nWinlap::openStreamW(wide.c_str(), "rb");
    if (stream == nullptr) continue;
    ++files;
    size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), stream)) > 0) bytes += read;
    std::fclose(stream);
  }
  return bytes;
}

// The best time per call over a few batches.
template <class tCall>
double perCall(int batches, int calls, tCall call) {
  double best = 1e30;
  for (int b = 0; b < batches; ++b) {
    const tClock::time_point start = tClock::now();
    for (int i = 0; i < calls; ++i) call();
    best = std::min(best, secondsSince(start) / calls);
  }
  return best;
}

struct tFigures {
  double m_Floor = 1e30;
  double m_First = 1e30;
  double m_Reopen = 1e30;
  double m_Pair = 1e30;
  double m_String = 1e30;
  double m_U32 = 1e30;
  double m_Bridge = 1e30;

  void keepBest(const tFigures& other) {
    m_Floor = std::min(m_Floor, other.m_Floor);
    m_First = std::min(m_First, other.m_First);
    m_Reopen = std::min(m_Reopen, other.m_Reopen);
    m_Pair = std::min(m_Pair, other.m_Pair);
    m_String = std::min(m_String, other.m_String);
    m_U32 = std::min(m_U32, other.m_U32);
    m_Bridge = std::min(m_Bridge, other.m_Bridge);
  }
};

int fail(const std::string& what) {
  std::fprintf(stderr, "bench_open: %s\n", what.c_str());
  return 1;
}

// An open that must find the matching description through SMBIOS.
bool openFound(kqtarvol_handle& list) {
  uint32_t count = 0;
  const int32_t code = nKQTALVOREN100_openList(&count, &list);
  const char* model = nullptr;
  return code == 0 && count == 1 && nKQTALVOREN100_getStringAttribute(list, KQTARVOL_ATTR_MODEL, &model) == 0 &&
         model == kMatchingModel;
}

// One fresh process: the first open and everything after it, for the tree below root.
int measure(size_t count, const std::string& rootText, const std::string& resultPath) {
  using namespace std::string_literals;
  kqdouble_reset();
  kqdouble_forceResult("KQCNTDRV_openController", 0, kNoSession);
  kqdouble_addBridge("MR00:1C,00", kBridge);
  kqdouble_setBridgeU32(kBridge, 0x20000300, 1);
  nSmbiosTest::tFakeFirmware firmware(nSmbiosTest::tSmbiosTableBuilder()
                                          .systemInformation(1, 2, {"Brannoc Systems", kProductName})
                                          .endOfTable()
                                          .rawBlock());
  nSmbiosTest::tScopedProcessFirmware scope(firmware);
  nTestRegistry::tScopedKey key(kInstallKey);
  const std::string installPath = rootText + "\\";
  if (!nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, installPath + "\0"s)) {
    return fail("cannot write the install path to the registry");
  }
  const std::string pattern = installPath + "Hardware Descriptions\\Controllers\\*.ini";

  tFigures figures;
  size_t files = 0;
  tClock::time_point start = tClock::now();
  listAndRead(pattern, files);
  figures.m_Floor = secondsSince(start);
  if (files != count) return fail("N=" + std::to_string(count) + ": " + std::to_string(files) + " files read");

  kqtarvol_handle list = nullptr;
  start = tClock::now();
  const bool found = openFound(list);
  figures.m_First = secondsSince(start);
  if (!found) return fail("N=" + std::to_string(count) + ": the first open did not find " + kMatchingModel);
  if (firmware.m_Calls == 0 || kqdouble_loadCount("kqcntdrv.dll") != 1) {
    return fail("the first open did not go through the driver and then SMBIOS");
  }
  nKQTALVOREN100_closeList(list);
  start = tClock::now();
  listAndRead(pattern, files);
  figures.m_Floor = std::min(figures.m_Floor, secondsSince(start));

  for (int i = 0; i < 3; ++i) {
    start = tClock::now();
    const bool again = openFound(list);
    figures.m_Reopen = std::min(figures.m_Reopen, secondsSince(start));
    if (!again) return fail("an open after the last close failed");
    nKQTALVOREN100_closeList(list);
  }

  if (!openFound(list)) return fail("the held open failed");
  figures.m_Pair = perCall(5, 20000, [] {
    uint32_t n = 0;
    kqtarvol_handle other = nullptr;
    nKQTALVOREN100_openList(&n, &other);
    gSink = gSink + n;
    nKQTALVOREN100_closeList(other);
  });
  figures.m_String = perCall(5, 1000000, [list] {
    const char* text = nullptr;
    nKQTALVOREN100_getStringAttribute(list, KQTARVOL_ATTR_VENDOR, &text);
    gSink = gSink + static_cast<unsigned char>(text[0]);
  });
  figures.m_U32 = perCall(5, 1000000, [list] {
    uint32_t value = 0;
    nKQTALVOREN100_getU32Attribute(list, KQTARVOL_ATTR_U32_10000, &value);
    gSink = gSink + value;
  });
  uint32_t bridgeFailures = 0;
  figures.m_Bridge = perCall(3, 200, [list, &bridgeFailures] {
    uint32_t value = 0;
    if (nKQTALVOREN100_getU32Attribute(list, KQTARVOL_ATTR_BRIDGE, &value) != 0 || value != 1) ++bridgeFailures;
  });
  nKQTALVOREN100_closeList(list);
  if (bridgeFailures != 0) return fail(std::to_string(bridgeFailures) + " bridge reads failed");
  if (kqdouble_loadCount("kqcntdrv.dll") != 5) return fail("an open discovered while another was held");

  std::FILE* out = std::fopen(resultPath.c_str(), "w");
  if (out == nullptr) return fail("cannot write " + resultPath);
  std::fprintf(out, "%.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", figures.m_Floor, figures.m_First, figures.m_Reopen,
               figures.m_Pair, figures.m_String, figures.m_U32, figures.m_Bridge);
  std::fclose(out);
  return 0;
}

bool readFigures(const std::string& path, tFigures& figures) {
  std::FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) return false;
  const int fields = std::fscanf(in, "%lg %lg %lg %lg %lg %lg %lg", &figures.m_Floor, &figures.m_First,
                                 &figures.m_Reopen, &figures.m_Pair, &figures.m_String, &figures.m_U32,
                                 &figures.m_Bridge);
  std::fclose(in);
  return fields == 7;
}

int runAll(const std::vector<size_t>& sizes) {
  const char* sanitize = KQ_BENCH_SANITIZE;
  std::printf("bench_open: first open through SMBIOS discovery over N controller descriptions, against the\n"
              "floor of listing and reading them; then an open/close pair and attribute reads on an open list\n");
  std::printf("machine:  %s\n", machineText().c_str());
  std::printf("build:    %s%s%s, %s\n", KQ_BENCH_BUILD_TYPE, sanitize[0] ? ", sanitizers " : "", sanitize,
              platformText().c_str());
  std::printf("each figure the best of %d fresh processes\n", kRunsPerSize);
  std::printf("%6s %10s %10s %7s %10s %9s %10s %8s %10s\n", "N", "floor ms", "first ms", "ratio", "reopen ms",
              "pair ns", "string ns", "u32 ns", "bridge us");
  std::fflush(stdout);

  std::random_device random;
  const fs::path root = fs::temp_directory_path() / ("kq-bench-open-" + std::to_string(random()));
  const std::string rootText = root.u8string();
  const std::string program = programPath();
  int status = 0;
  for (size_t count : sizes) {
    if (count == 0 || !writeInstallTree(root, count)) {
      std::fprintf(stderr, "bench_open: cannot write %zu descriptions below %s\n", count, rootText.c_str());
      status = 1;
      continue;
    }
    tFigures best;
    bool complete = true;
    for (int run = 0; run < kRunsPerSize && complete; ++run) {
      const std::string result = (root / ("result-" + std::to_string(run) + ".txt")).u8string();
      tFigures figures;
      complete = runProgram(program, {"--measure", std::to_string(count), rootText, result}) == 0 &&
                 readFigures(result, figures);
      best.keepBest(figures);
    }
    if (!complete) {
      status = 1;
      continue;
    }
    std::printf("%6zu %10.2f %10.2f %7.2f %10.2f %9.0f %10.1f %8.1f %10.1f\n", count, best.m_Floor * 1e3,
                best.m_First * 1e3, best.m_First / best.m_Floor, best.m_Reopen * 1e3, best.m_Pair * 1e9,
                best.m_String * 1e9, best.m_U32 * 1e9, best.m_Bridge * 1e6);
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
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {50, 500, 5000};
  return runAll(sizes);
}
