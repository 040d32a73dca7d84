// Benchmark of the description database over N generated controller description files.
//
// For each N it prints, each the best of a few runs:
//   floor   listing "*.ini" and reading every listed file's bytes through the platform layer
//   first   the first GetEmbeddedControllerList of a new manager: scan, parse and index
//   ratio   first / floor
//   load    listing and loading every file into an INI document (the engine's share of first)
//   ratio   load / floor
//   list    one repeated GetEmbeddedControllerList on the unchanged directory
//   find    one repeated FindEmbeddedController on the unchanged directory
// The install path is pointed at a scratch directory through the registry (the test registry
// of the build), which is removed at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/inifile/tIniDocument.h"
#include "pxidrivertools/registry/user/cRegistryHelper.h"
#include "pxidrivertools/stringutil/stringutil.h"
#include "pxidrivertools/winlap/files/kqFiles.h"
#include "pxidrivertools/winlap/filesystem/filesystem.h"
#include "pxidrivertools/winlap/registry/tTestRegistry.h"
#include "pxihardwaredatabase/cDeviceDbManager.h"

namespace nKqTalvoren_16_2 {
namespace {

namespace fs = std::filesystem;
using tClock = std::chrono::steady_clock;

const std::string kInstallKey = "SOFTWARE\\Brannoc\\Osterlund\\CurrentVersion";
constexpr int kRuns = 3;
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

int run(const std::vector<size_t>& sizes) {
  using namespace std::string_literals;
  std::random_device random;
  const fs::path root = fs::temp_directory_path() / ("kq-bench-db-" + std::to_string(random()));
  const fs::path controllers = root / "Hardware Descriptions" / "Controllers";
  const std::string installPath = root.u8string() + "\\";
  const std::string pattern = installPath + "Hardware Descriptions\\Controllers\\*.ini";
  nTestRegistry::tScopedKey key(kInstallKey);
  if (!nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, installPath + "\0"s)) {
    std::fprintf(stderr, "cannot write the install path to the registry\n");
    return 1;
  }

  std::printf("%8s %12s %12s %8s %12s %8s %12s %12s\n", "N", "floor ms", "first ms", "ratio", "load ms", "ratio",
              "list us", "find us");
  int failures = 0;
  for (size_t count : sizes) {
    writeDescriptions(controllers, count);
    double floor = 1e30;
    double first = 1e30;
    double list = 1e30;
    double find = 1e30;
    double load = 1e30;
    for (int run = 0; run < kRuns; ++run) {
      tClock::time_point loadStart = tClock::now();
      if (listAndLoad(pattern) != count) ++failures;
      load = std::min(load, secondsSince(loadStart));

      tClock::time_point start = tClock::now();
      const size_t bytes = listAndRead(pattern);
      floor = std::min(floor, secondsSince(start));
      if (bytes == 0 && count != 0) {
        std::fprintf(stderr, "N=%zu: the listed files cannot be read\n", count);
        ++failures;
      }

      tStatus status;
      cDeviceDbManager manager(status);
      cDeviceDbManager::tControllerNames names;
      start = tClock::now();
      manager.GetEmbeddedControllerList(names, status);
      first = std::min(first, secondsSince(start));
      if (status.isError() || names.size() != count) {
        std::fprintf(stderr, "N=%zu: status %d, %zu descriptions\n", count, int(status.getCode()), names.size());
        ++failures;
        continue;
      }

      start = tClock::now();
      for (int i = 0; i < kRepeats; ++i) {
        names.clear();
        manager.GetEmbeddedControllerList(names, status);
      }
      list = std::min(list, secondsSince(start) / kRepeats);

      const std::string model = modelOf(count / 2);
      start = tClock::now();
      for (int i = 0; i < kRepeats; ++i) {
        nKqPxiDriverTools_1_0::cIniFile* found = nullptr;
        manager.FindEmbeddedController("Brannoc", model.c_str(), &found, status);
        if (found == nullptr) ++failures;
      }
      find = std::min(find, secondsSince(start) / kRepeats);
      if (status.isError()) ++failures;
    }
    std::printf("%8zu %12.2f %12.2f %8.2f %12.2f %8.2f %12.1f %12.1f\n", count, floor * 1e3, first * 1e3,
                first / floor, load * 1e3, load / floor, list * 1e6, find * 1e6);
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace nKqTalvoren_16_2

int main(int argc, char** argv) {
  std::vector<size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoul(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {50, 500, 5000};
  return nKqTalvoren_16_2::run(sizes);
}
