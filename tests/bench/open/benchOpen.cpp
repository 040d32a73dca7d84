// Benchmark of the first open through SMBIOS discovery and of the calls a host repeats.
//
// For each N, N controller descriptions are written below a scratch install tree that the
// registry value "Path" names; the one whose SMBIOSProduct the machine's Product Name contains
// comes last in (vendor, model) order, so discovery examines every description. The controller
// driver double beside the program refuses every session, so each discovery goes through SMBIOS,
// and the firmware block comes through the SMBIOS provider's test seam. A process reads the
// install path and the SMBIOS copy only once, so every measurement runs in a fresh process (the
// program runs itself with --measure): R rounds (--runs R, 7 by default), each round one process
// per N in turn, so the sizes and the rounds interleave. Printed per N, medians over the rounds
// with the ratio's least and greatest:
//   floor    the minimal listing and reading of the same files (benchOpenHost.h: getdents64,
//            openat, read, close natively; FindFirstFileExW and CreateFileW, ReadFile,
//            CloseHandle on Windows), the best of one run before and one after the first open
//   first    the process's first nKQTALVOREN100_openList: install path, SMBIOS copy, scan, match
//   ratio    first / floor, median [least, greatest] over the rounds
//   layer    the same listing and reading through the platform layer and C streams, as the
//            floor was measured before; first / layer
//   reopen   an open after the last close: discovery again, install path and SMBIOS copy cached
//   pair     one nKQTALVOREN100_openList + nKQTALVOREN100_closeList while another open is held
//   string   one getStringAttribute (vendor)
//   u32      one getU32Attribute of 0x10000 (a constant)
//   bridge   one getU32Attribute of 0x10001: loads the bridge driver (the double), reads, releases
// The last lines ("ratio NAME median min max") are what scripts/bench collects.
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
#include "pxidrivertools/filesystem/filesystem.h"
#include "pxidrivertools/winlap/registry/tTestRegistry.h"
#include "support/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace nBenchOpen {
namespace {

namespace fs = std::filesystem;
using tClock = std::chrono::steady_clock;

const std::string kInstallKey = "SOFTWARE\\Brannoc\\Osterlund\\CurrentVersion";
constexpr int kDefaultRuns = 7;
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
  double m_Minimal = 1e30;
  double m_Floor = 1e30;
  double m_First = 1e30;
  double m_Reopen = 1e30;
  double m_Pair = 1e30;
  double m_String = 1e30;
  double m_U32 = 1e30;
  double m_Bridge = 1e30;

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

  const std::string directory = installPath + "Hardware Descriptions\\Controllers\\";
  tFigures figures;
  size_t files = 0;
  tClock::time_point start = tClock::now();
  minimalListAndRead(directory, files);
  figures.m_Minimal = secondsSince(start);
  if (files != count) return fail("N=" + std::to_string(count) + ": " + std::to_string(files) + " files read");
  start = tClock::now();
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
  minimalListAndRead(directory, files);
  figures.m_Minimal = std::min(figures.m_Minimal, secondsSince(start));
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
  std::fprintf(out, "%.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", figures.m_Minimal, figures.m_Floor, figures.m_First,
               figures.m_Reopen, figures.m_Pair, figures.m_String, figures.m_U32, figures.m_Bridge);
  std::fclose(out);
  return 0;
}

bool readFigures(const std::string& path, tFigures& figures) {
  std::FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) return false;
  const int fields = std::fscanf(in, "%lg %lg %lg %lg %lg %lg %lg %lg", &figures.m_Minimal, &figures.m_Floor,
                                 &figures.m_First, &figures.m_Reopen, &figures.m_Pair, &figures.m_String,
                                 &figures.m_U32, &figures.m_Bridge);
  std::fclose(in);
  return fields == 8;
}

double medianOf(const std::vector<tFigures>& runs, double tFigures::*field) {
  std::vector<double> values;
  for (const tFigures& f : runs) values.push_back(f.*field);
  return spreadOf(values).m_Median;
}

tSpread ratioOf(const std::vector<tFigures>& runs, double tFigures::*numerator, double tFigures::*denominator) {
  std::vector<double> values;
  for (const tFigures& f : runs) values.push_back(f.*numerator / f.*denominator);
  return spreadOf(values);
}

int runAll(const std::vector<size_t>& sizes, int runs) {
  const char* sanitize = KQ_BENCH_SANITIZE;
  std::printf("bench_open: first open through SMBIOS discovery over N controller descriptions, against the\n"
              "minimal floor of listing and reading them; then an open/close pair and attribute reads\n");
  std::printf("machine:  %s\n", machineText().c_str());
  std::printf("build:    %s%s%s, %s\n", KQ_BENCH_BUILD_TYPE, sanitize[0] ? ", sanitizers " : "", sanitize,
              platformText().c_str());
  std::printf("%d interleaved rounds, one fresh process per N and round; medians, ratio [least, greatest]\n", runs);
  std::fflush(stdout);

  std::random_device random;
  const fs::path root = fs::temp_directory_path() / ("kq-bench-open-" + std::to_string(random()));
  const std::string program = programPath();
  int status = 0;
  std::vector<std::vector<tFigures>> figures(sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (sizes[i] == 0 || !writeInstallTree(root / std::to_string(i), sizes[i])) {
      std::fprintf(stderr, "bench_open: cannot write %zu descriptions below %s\n", sizes[i], root.u8string().c_str());
      status = 1;
    }
  }
  for (int run = 0; run < runs && status == 0; ++run) {
    for (size_t i = 0; i < sizes.size(); ++i) {
      const std::string result = (root / ("result-" + std::to_string(i) + ".txt")).u8string();
      tFigures one;
      if (runProgram(program, {"--measure", std::to_string(sizes[i]), (root / std::to_string(i)).u8string(), result}) != 0 ||
          !readFigures(result, one)) {
        status = 1;
        break;
      }
      figures[i].push_back(one);
    }
  }
  if (status == 0) {
    std::printf("%6s %9s %9s %18s %9s %7s %10s %8s %10s %7s %9s\n", "N", "floor ms", "first ms", "ratio", "layer ms",
                "/layer", "reopen ms", "pair ns", "string ns", "u32 ns", "bridge us");
    for (size_t i = 0; i < sizes.size(); ++i) {
      const std::vector<tFigures>& f = figures[i];
      const tSpread ratio = ratioOf(f, &tFigures::m_First, &tFigures::m_Minimal);
      char range[32];
      std::snprintf(range, sizeof range, "%.2f [%.2f, %.2f]", ratio.m_Median, ratio.m_Min, ratio.m_Max);
      std::printf("%6zu %9.2f %9.2f %18s %9.2f %7.2f %10.2f %8.0f %10.1f %7.1f %9.1f\n", sizes[i],
                  medianOf(f, &tFigures::m_Minimal) * 1e3, medianOf(f, &tFigures::m_First) * 1e3, range,
                  medianOf(f, &tFigures::m_Floor) * 1e3, ratioOf(f, &tFigures::m_First, &tFigures::m_Floor).m_Median,
                  medianOf(f, &tFigures::m_Reopen) * 1e3, medianOf(f, &tFigures::m_Pair) * 1e9,
                  medianOf(f, &tFigures::m_String) * 1e9, medianOf(f, &tFigures::m_U32) * 1e9,
                  medianOf(f, &tFigures::m_Bridge) * 1e6);
    }
    for (size_t i = 0; i < sizes.size(); ++i) {
      const tSpread ratio = ratioOf(figures[i], &tFigures::m_First, &tFigures::m_Minimal);
      std::printf("ratio first/floor@%zu %.3f %.3f %.3f\n", sizes[i], ratio.m_Median, ratio.m_Min, ratio.m_Max);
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
