// Benchmark of the description database over N generated controller description files.
//
// R rounds (--runs R, 7 by default), each a fresh process (the program runs itself with
// --round), measure every N once in turn; printed per N are the medians over the rounds, each
// ratio with its least and greatest:
//   floor   the minimal listing and reading of the same files (benchOpenHost.h: getdents64,
//           openat, read, close natively; FindFirstFileExW and CreateFileW, ReadFile,
//           CloseHandle on Windows)
//   first   the first GetEmbeddedControllerList of a new manager: scan, parse and index
//   ratio   first / floor
//   load    listing and loading every file into an INI document (the engine's share of first)
//   ratio   load / floor
//   layer   the listing and reading through the platform layer and C streams (the floor as it
//           was measured before)
//   list    one repeated GetEmbeddedControllerList on the unchanged directory
//   find    one repeated FindEmbeddedController on the unchanged directory
// Then, in a fresh process, the memory of a database of the largest N (5000 unless given):
//   disk    the descriptions' bytes on disk
//   held    heap bytes the database holds after its first scan (heap in use after minus before)
//   peak    growth of the process's peak memory over the scan (resident on Linux, private
//           commit on Windows), which also counts the heap's own overhead and the scan's
//           passing buffers
//   docs    heap bytes of the same files loaded into bare INI documents and kept (the engine's
//           share of held)
// The install path is pointed at a scratch directory through the registry (the test registry
// of the build), which is removed at the end. The lines "ratio NAME median min max" are what
// scripts/bench collects.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/manager/benchMemory.h"
#include "bench/open/benchOpenHost.h"
#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/inifile/tIniDocument.h"
#include "pxidrivertools/registry/user/cRegistryHelper.h"
#include "pxidrivertools/stringutil/stringutil.h"
#include "pxidrivertools/winlap/files/kqFiles.h"
#include "pxidrivertools/filesystem/filesystem.h"
#include "pxidrivertools/winlap/registry/tTestRegistry.h"
#include "pxihardwaredatabase/cDeviceDbManager.h"

namespace nKqTalvoren_16_2 {
namespace {

namespace fs = std::filesystem;
using tClock = std::chrono::steady_clock;

const std::string kInstallKey = "SOFTWARE\\Brannoc\\Osterlund\\CurrentVersion";
constexpr int kDefaultRuns = 7;
constexpr int kRepeats = 200;

double secondsSince(tClock::time_point start) {
  return std::chrono::duration<double>(tClock::now() - start).count();
}

std::string modelOf(size_t i) {
  char model[32];
  std::snprintf(model, sizeof model, "Model %05zu", i);
  return model;
}

void writeDescriptions(const fs::path& directory, size_t count) {
  fs::remove_all(directory);
  fs::create_directories(directory);
  for (size_t i = 0; i < count; ++i) {
    std::ofstream out(directory / (modelOf(i) + ".ini"), std::ios::binary);
    out << "; generated description\n"
           "[Controller]\n"
           "Type = Embedded\n"
           "Vendor = Brannoc\n"
           "Model = "
        << modelOf(i)
        << "\n"
           "SMBIOSProduct = "
        << modelOf(i)
        << " Controller\n"
           "SMBIOSProductExact = \""
        << modelOf(i)
        << "\"\n"
           "IsUnknownController = No\n"
           "GPIBPortSlotPath = MR00:1F,02\n"
           "[Embedded]\n"
           "PCISlotPath = MR00:1C,00,0E\n"
           "[Other]\n"
           "Notes = keys the database does not read\n";
  }
}

// Lists the files and reads all their bytes; returns the number of bytes read.
size_t listAndRead(const std::string& pattern) {
  std::vector<std::string> files;
  tStatus status;
  ListFiles(pattern.c_str(), files, status);
  size_t bytes = 0;
  std::vector<char> buffer(64 * 1024);
  for (const std::string& file : files) {
    std::u16string wide;
    ToWide(file.c_str(), wide, kTextUtf8, status);
    std::FILE* stream = nWinlap::openStreamW(wide.c_str(), "rb");
    if (stream == nullptr) continue;
    size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), stream)) > 0) bytes += read;
    std::fclose(stream);
  }
  return bytes;
}

// Lists the files and loads each into an INI document, as the description classes' Open does
// before it looks at a key; returns the number of documents loaded.
size_t listAndLoad(const std::string& pattern) {
  std::vector<std::string> files;
  tStatus status;
  ListFiles(pattern.c_str(), files, status);
  size_t loaded = 0;
  for (const std::string& file : files) {
    std::u16string wide;
    ToWide(file.c_str(), wide, kTextUtf8, status);
    tIniDocument* document = iniDocCreate();
    if (document == nullptr) continue;
    document->caseSensitive = 1;
    if (iniDocReadFile(document, wide.c_str()) == 0) ++loaded;
    iniDocDestroy(document);
  }
  return loaded;
}

// The child's part of the memory figures: one first scan of a new manager, written to result.
int measureMemory(size_t count, const std::string& installPath, const std::string& resultPath) {
  using namespace std::string_literals;
  nTestRegistry::tScopedKey key(kInstallKey);
  if (!nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, installPath + "\0"s)) return 1;
  const size_t heapBefore = nBenchManager::heapInUse();
  const size_t peakBefore = nBenchManager::peakMemory();
  tStatus status;
  auto* manager = new cDeviceDbManager(status);
  cDeviceDbManager::tControllerNames names;
  manager->GetEmbeddedControllerList(names, status);
  const size_t held = nBenchManager::heapInUse() - heapBefore;
  const size_t peak = nBenchManager::peakMemory() - peakBefore;
  if (status.isError() || names.size() != count) {
    std::fprintf(stderr, "memory: status %d, %zu descriptions\n", int(status.getCode()), names.size());
    return 1;
  }
  // The documents alone, loaded as the descriptions load them and kept.
  std::vector<std::string> files;
  ListFiles((installPath + "Hardware Descriptions\\Controllers\\*.ini").c_str(), files, status);
  std::vector<tIniDocument*> documents;
  documents.reserve(files.size());
  const size_t documentsBefore = nBenchManager::heapInUse();
  for (const std::string& file : files) {
    std::u16string wide;
    ToWide(file.c_str(), wide, kTextUtf8, status);
    tIniDocument* document = iniDocCreate();
    if (document == nullptr) return 1;
    document->caseSensitive = 1;
    iniDocReadFile(document, wide.c_str());
    documents.push_back(document);
  }
  const size_t documentBytes = nBenchManager::heapInUse() - documentsBefore;
  for (tIniDocument* document : documents) iniDocDestroy(document);
  std::FILE* out = std::fopen(resultPath.c_str(), "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "%zu %zu %zu\n", held, peak, documentBytes);
  std::fclose(out);
  delete manager;
  return 0;
}

// The memory figures of a database of count descriptions, from a fresh process.
bool printMemory(size_t count, const fs::path& root, const std::string& installPath) {
  const fs::path controllers = root / "Hardware Descriptions" / "Controllers";
  writeDescriptions(controllers, count);
  size_t disk = 0;
  for (const auto& entry : fs::directory_iterator(controllers)) disk += size_t(entry.file_size());
  const std::string result = (root / "memory.txt").u8string();
  // The directory goes without its final backslash, which would escape the closing quote of the
  // Windows command line.
  const int code = nBenchOpen::runProgram(nBenchOpen::programPath(), {"--memory", std::to_string(count),
                                                                      installPath.substr(0, installPath.size() - 1),
                                                                      result});
  size_t held = 0;
  size_t peak = 0;
  size_t documents = 0;
  std::FILE* in = code == 0 ? std::fopen(result.c_str(), "r") : nullptr;
  const bool read = in != nullptr && std::fscanf(in, "%zu %zu %zu", &held, &peak, &documents) == 3;
  if (in != nullptr) std::fclose(in);
  if (!read) {
    std::fprintf(stderr, "memory: the measuring process failed\n");
    return false;
  }
  std::printf("memory of a database of %zu descriptions, in a fresh process:\n", count);
  std::printf("%8s %12s %12s %8s %12s %8s %12s %8s\n", "N", "disk KiB", "held KiB", "ratio", "peak KiB", "ratio",
              "docs KiB", "ratio");
  std::printf("%8zu %12.1f %12.1f %8.2f %12.1f %8.2f %12.1f %8.2f\n", count, disk / 1024.0, held / 1024.0,
              double(held) / disk, peak / 1024.0, double(peak) / disk, documents / 1024.0, double(documents) / disk);
  return true;
}

struct tFigures {
  double m_Floor = 0, m_Layer = 0, m_First = 0, m_Load = 0, m_List = 0, m_Find = 0;
};

// One round: every N once, in this fresh process, the figures written to resultPath.
int measureRound(const std::vector<size_t>& sizes, const std::string& rootText, const std::string& resultPath) {
  using namespace std::string_literals;
  std::FILE* out = std::fopen(resultPath.c_str(), "w");
  if (out == nullptr) return 1;
  int failures = 0;
  nTestRegistry::tScopedKey key(kInstallKey);
  if (!nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, rootText + "\\\0"s)) return 1;
  for (size_t i = 0; i < sizes.size(); ++i) {
    const size_t count = sizes[i];
    // A process reads the install path once: one install tree, rewritten for each N.
    const std::string installPath = rootText + "\\";
    const std::string directory = installPath + "Hardware Descriptions\\Controllers\\";
    const std::string pattern = directory + "*.ini";
    writeDescriptions(fs::u8path(rootText) / "Hardware Descriptions" / "Controllers", count);
    tFigures f;
    tClock::time_point start = tClock::now();
    if (listAndLoad(pattern) != count) ++failures;
    f.m_Load = secondsSince(start);

    size_t files = 0;
    start = tClock::now();
    nBenchOpen::minimalListAndRead(directory, files);
    f.m_Floor = secondsSince(start);
    if (files != count) ++failures;
    start = tClock::now();
    listAndRead(pattern);
    f.m_Layer = secondsSince(start);

    tStatus status;
    cDeviceDbManager manager(status);
    cDeviceDbManager::tControllerNames names;
    start = tClock::now();
    manager.GetEmbeddedControllerList(names, status);
    f.m_First = secondsSince(start);
    if (status.isError() || names.size() != count) {
      std::fprintf(stderr, "N=%zu: status %d, %zu descriptions\n", count, int(status.getCode()), names.size());
      ++failures;
      continue;
    }
    start = tClock::now();
    for (int r = 0; r < kRepeats; ++r) {
      names.clear();
      manager.GetEmbeddedControllerList(names, status);
    }
    f.m_List = secondsSince(start) / kRepeats;
    const std::string model = modelOf(count / 2);
    start = tClock::now();
    for (int r = 0; r < kRepeats; ++r) {
      nKqPxiDriverTools_1_0::cIniFile* found = nullptr;
      manager.FindEmbeddedController("Brannoc", model.c_str(), &found, status);
      if (found == nullptr) ++failures;
    }
    f.m_Find = secondsSince(start) / kRepeats;
    if (status.isError()) ++failures;
    std::fprintf(out, "%.9g %.9g %.9g %.9g %.9g %.9g\n", f.m_Floor, f.m_Layer, f.m_First, f.m_Load, f.m_List, f.m_Find);
  }
  std::fclose(out);
  return failures == 0 ? 0 : 1;
}

nBenchOpen::tSpread spreadOver(const std::vector<tFigures>& runs, double (*value)(const tFigures&)) {
  std::vector<double> values;
  for (const tFigures& f : runs) values.push_back(value(f));
  return nBenchOpen::spreadOf(values);
}

int run(const std::vector<size_t>& sizes, int runs) {
  std::random_device random;
  const fs::path root = fs::temp_directory_path() / ("kq-bench-db-" + std::to_string(random()));
  fs::create_directories(root);
  std::printf("%d interleaved rounds, one fresh process per round; medians, ratio [least, greatest]\n", runs);
  std::vector<std::vector<tFigures>> figures(sizes.size());
  int failures = 0;
  const std::string result = (root / "round.txt").u8string();
  const fs::path tree = root / "tree";
  std::vector<std::string> arguments = {"--round", tree.u8string(), result};
  for (size_t count : sizes) arguments.push_back(std::to_string(count));
  for (int round = 0; round < runs; ++round) {
    if (nBenchOpen::runProgram(nBenchOpen::programPath(), arguments) != 0) ++failures;
    std::FILE* in = std::fopen(result.c_str(), "r");
    for (size_t i = 0; in != nullptr && i < sizes.size(); ++i) {
      tFigures f;
      if (std::fscanf(in, "%lg %lg %lg %lg %lg %lg", &f.m_Floor, &f.m_Layer, &f.m_First, &f.m_Load, &f.m_List,
                      &f.m_Find) != 6) {
        ++failures;
        break;
      }
      figures[i].push_back(f);
    }
    if (in != nullptr) std::fclose(in);
  }
  std::printf("%8s %10s %10s %18s %10s %18s %10s %7s %9s %9s\n", "N", "floor ms", "first ms", "first/floor", "load ms",
              "load/floor", "layer ms", "/layer", "list us", "find us");
  std::vector<std::string> ratioLines;
  for (size_t i = 0; i < sizes.size() && failures == 0; ++i) {
    const std::vector<tFigures>& f = figures[i];
    const nBenchOpen::tSpread first = spreadOver(f, [](const tFigures& x) { return x.m_First / x.m_Floor; });
    const nBenchOpen::tSpread load = spreadOver(f, [](const tFigures& x) { return x.m_Load / x.m_Floor; });
    char firstRange[32], loadRange[32], line[160];
    std::snprintf(firstRange, sizeof firstRange, "%.2f [%.2f, %.2f]", first.m_Median, first.m_Min, first.m_Max);
    std::snprintf(loadRange, sizeof loadRange, "%.2f [%.2f, %.2f]", load.m_Median, load.m_Min, load.m_Max);
    std::printf("%8zu %10.2f %10.2f %18s %10.2f %18s %10.2f %7.2f %9.1f %9.1f\n", sizes[i],
                spreadOver(f, [](const tFigures& x) { return x.m_Floor; }).m_Median * 1e3,
                spreadOver(f, [](const tFigures& x) { return x.m_First; }).m_Median * 1e3, firstRange,
                spreadOver(f, [](const tFigures& x) { return x.m_Load; }).m_Median * 1e3, loadRange,
                spreadOver(f, [](const tFigures& x) { return x.m_Layer; }).m_Median * 1e3,
                spreadOver(f, [](const tFigures& x) { return x.m_First / x.m_Layer; }).m_Median,
                spreadOver(f, [](const tFigures& x) { return x.m_List; }).m_Median * 1e6,
                spreadOver(f, [](const tFigures& x) { return x.m_Find; }).m_Median * 1e6);
    std::snprintf(line, sizeof line, "ratio db-first/floor@%zu %.3f %.3f %.3f\nratio db-load/floor@%zu %.3f %.3f %.3f",
                  sizes[i], first.m_Median, first.m_Min, first.m_Max, sizes[i], load.m_Median, load.m_Min, load.m_Max);
    ratioLines.push_back(line);
  }
  std::fflush(stdout);
  const size_t largest = *std::max_element(sizes.begin(), sizes.end());
  const fs::path memoryRoot = root / "memory";
  if (!printMemory(largest < 5000 ? 5000 : largest, memoryRoot, memoryRoot.u8string() + "\\")) ++failures;
  for (const std::string& line : ratioLines) std::printf("%s\n", line.c_str());
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace nKqTalvoren_16_2

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--memory") {
    if (argc != 5) return 2;  // never the whole benchmark again in the child
    return nKqTalvoren_16_2::measureMemory(std::strtoul(argv[2], nullptr, 10), std::string(argv[3]) + "\\",
                                           argv[4]);
  }
  std::vector<size_t> sizes;
  if (argc > 3 && std::string(argv[1]) == "--round") {
    for (int i = 4; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
    return nKqTalvoren_16_2::measureRound(sizes, argv[2], argv[3]);
  }
  int runs = nKqTalvoren_16_2::kDefaultRuns;
  nKqTalvoren_16_2::nBenchOpen::parseSizesAndRuns(argc, argv, sizes, runs);
  return nKqTalvoren_16_2::run(sizes, runs);
}
