// Benchmark of descriptions crafted to be slow, set against ordinary ones of the same size.
//
// Each round runs in a fresh process (the program runs itself with --round), since the hash key
// is drawn once per process and the crafted names of one row are made against that process's
// key. Rows, each timed in every round, in this order:
//   key      the process's first hash key (the system's random source), then one more key
//   sections N section headers loaded (names compared exactly, duplicates merged, as the file
//            class reads) and each looked up once: random names; names crafted against the old
//            unkeyed hash (FNV-1a, equal low bits); names crafted against the keyed hash with
//            this process's key known (equal low bits)
//   keys     the same names as N keys of one section
//   remote   a remote controller's description with 20,000 downstream ports opened through its
//            class, per byte, against a description with 2 ports opened many times, per byte
// Printed per row: the median, min and max over the rounds, and the ratio to the row's floor
// (random names of the same size; the small description per byte; the first open of a small
// description for the key), each the median of the per-round ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/open/benchOpenHost.h"
#include "err/tStatus.h"
#include "pxidrivertools/inifile/iniIndex.h"
#include "pxidrivertools/inifile/iniReader.h"
#include "pxidrivertools/inifile/tIniDocument.h"
#include "pxihardwaredatabase/cPxieRemoteControllerIni.h"
#include "support/remoteDescription.h"
#include "support/scratchDirectory.h"

namespace nKqTalvoren_16_2 {
namespace {

using tClock = std::chrono::steady_clock;
double secondsSince(tClock::time_point start) { return std::chrono::duration<double>(tClock::now() - start).count(); }

constexpr int kRounds = 7;
constexpr size_t kNames = 30000;
constexpr uint32_t kCollisionMask = 0x3FF;  // 64 homes of 470 names each in a table of 65,536 slots

uint32_t fnv1a(const std::string& text) {
  uint32_t hash = 2166136261u;
  for (const unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

template <class tHash>
std::vector<std::string> crafted(tHash hash) {
  std::vector<std::string> names;
  for (uint64_t n = 0; names.size() < kNames; ++n) {
    const std::string name = "n" + std::to_string(n);
    if ((hash(name) & kCollisionMask) == 0) names.push_back(name);
  }
  return names;
}

std::vector<std::string> randomLike(const std::vector<std::string>& like, uint32_t seed) {
  std::mt19937 random(seed);
  const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::vector<std::string> names;
  for (const std::string& name : like) {
    std::string text(name.size(), 'x');
    for (char& c : text) c = alphabet[random() % (sizeof alphabet - 1)];
    names.push_back(text);
  }
  return names;
}

// Loads the names as headers or as keys and looks each up; seconds, or -1 when a lookup fails.
double loadAndLookUp(const std::vector<std::string>& names, bool asKeys, tIniIndexStats* stats) {
  std::string text = asKeys ? "[S]\n" : "";
  for (const std::string& name : names) text += asKeys ? name + "=v\n" : "[" + name + "]\nk=v\n";
  tIniDocument* document = iniDocCreate();
  document->caseSensitive = 1;
  const tClock::time_point start = tClock::now();
  bool found = iniDocReadMemory(document, text.data(), text.size()) == 0;
  tIniSection* section = iniSectionAt(document, 1);
  for (size_t n = 0; found && n < names.size(); ++n) {
    found = asKeys ? iniFindItemPosition(document, section, names[n].c_str()) == n + 1
                   : iniFindSectionPosition(document, names[n].c_str()) == n + 1;
  }
  const double seconds = secondsSince(start);
  *stats = iniIndexStats(asKeys ? section->keyIndex : document->sectionIndex);
  iniDocDestroy(document);
  return found ? seconds : -1;
}

std::string writeFile(const nTestSupport::tScratchDirectory& directory, const std::string& name,
                      const std::string& text) {
  const std::string path = nTestSupport::utf8(directory.root() / name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Seconds to open the description, or -1 when it does not open with the expected ports.
double openRemote(const std::string& path, size_t ports) {
  const tClock::time_point start = tClock::now();
  cPxieRemoteControllerIni description;
  tStatus status;
  description.Open(path.c_str(), 0, status);
  const double seconds = secondsSince(start);
  return !status.isError() && description.GetDownstreamTraversalMaps().size() == ports ? seconds : -1;
}

// The rows of one round, in order, written one per line to the result file.
int round(const std::string& resultPath) {
  nTestSupport::tScratchDirectory directory("bench-hostile");
  const std::string small = nTestSupport::remoteDescription(2);
  const std::string smallPath = writeFile(directory, "small.ini", small);
  const std::string big = nTestSupport::remoteDescription(20000);
  const std::string bigPath = writeFile(directory, "big.ini", big);

  // Before anything else draws it.
  tClock::time_point start = tClock::now();
  const tIniHashKey key = iniIndexProcessKey();
  const double firstKey = secondsSince(start);
  start = tClock::now();
  iniNewHashKey();
  const double nextKey = secondsSince(start);
  const double firstOpen = openRemote(smallPath, 2);

  const std::vector<std::string> againstFnv = crafted(fnv1a);
  const std::vector<std::string> againstKey =
      crafted([&](const std::string& name) { return iniNameHash(key, true, name.data(), name.size()); });
  const std::vector<std::string> random = randomLike(againstKey, 7);

  std::vector<double> rows = {firstKey, nextKey, firstOpen};
  std::vector<tIniIndexStats> stats;
  for (const bool asKeys : {false, true}) {
    for (const auto* names : {&random, &againstFnv, &againstKey}) {
      tIniIndexStats each{};
      rows.push_back(loadAndLookUp(*names, asKeys, &each));
      stats.push_back(each);
    }
  }
  constexpr int kSmallOpens = 2000;
  start = tClock::now();
  bool opened = true;
  for (int i = 0; i < kSmallOpens; ++i) opened = opened && openRemote(smallPath, 2) >= 0;
  rows.push_back(opened ? secondsSince(start) / double(kSmallOpens * small.size()) : -1);
  const double bigOpen = openRemote(bigPath, 20000);
  rows.push_back(bigOpen >= 0 ? bigOpen / double(big.size()) : -1);

  std::FILE* out = std::fopen(resultPath.c_str(), "w");
  if (out == nullptr) return 1;
  for (const double row : rows) std::fprintf(out, "%.9g\n", row);
  for (const tIniIndexStats& each : stats) std::fprintf(out, "%u %u\n", each.longestProbe, each.rekeys);
  std::fclose(out);
  return std::find(rows.begin(), rows.end(), -1.0) == rows.end() ? 0 : 2;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int runAll() {
  using namespace nBenchOpen;
  const char* labels[] = {"key: the process's first (system source)", "key: one more",
                          "first open of a 2-port description",
                          "sections: random names", "sections: crafted against FNV-1a",
                          "sections: crafted against the key, key known",
                          "keys: random names", "keys: crafted against FNV-1a",
                          "keys: crafted against the key, key known",
                          "remote: 2 ports, per byte", "remote: 20,000 ports, per byte"};
  const size_t rowCount = sizeof labels / sizeof labels[0];
  const int floorOf[] = {2, 2, 2, 3, 3, 3, 6, 6, 6, 9, 9};  // the row each row is set against
  std::vector<std::vector<double>> values(rowCount);
  std::vector<std::string> probes(6);
  const std::string resultPath = nTestSupport::utf8(std::filesystem::temp_directory_path() /
                                                    ("bench-hostile-" + std::to_string(std::random_device()())));
  for (int r = 0; r < kRounds; ++r) {
    if (runProgram(programPath(), {"--round", resultPath}) != 0) {
      std::fprintf(stderr, "bench_hostile: round %d failed\n", r + 1);
      return 1;
    }
    std::ifstream in(resultPath);
    for (size_t row = 0; row < rowCount; ++row) {
      double value = -1;
      in >> value;
      values[row].push_back(value);
    }
    for (std::string& each : probes) {
      unsigned longest = 0, rekeys = 0;
      in >> longest >> rekeys;
      each += " " + std::to_string(longest) + "/" + std::to_string(rekeys);
    }
  }
  std::remove(resultPath.c_str());
  std::printf("hostile descriptions: %s, %s; %s build%s\n", machineText().c_str(), platformText().c_str(),
              KQ_BENCH_BUILD_TYPE, std::strlen(KQ_BENCH_SANITIZE) != 0 ? ", sanitized" : "");
  std::printf("%zu names of the same lengths per row; %d rounds, each in a fresh process\n", kNames, kRounds);
  std::printf("%-48s %12s %12s %12s %8s\n", "row", "median s", "min s", "max s", "ratio");
  for (size_t row = 0; row < rowCount; ++row) {
    std::vector<double> ratios;
    for (int r = 0; r < kRounds; ++r) ratios.push_back(values[row][r] / values[floorOf[row]][r]);
    const auto bounds = std::minmax_element(values[row].begin(), values[row].end());
    std::printf("%-48s %12.6g %12.6g %12.6g %8.3f\n", labels[row], median(values[row]), *bounds.first,
                *bounds.second, median(ratios));
  }
  std::printf("longest probe / fresh keys of the name tables, per round:\n");
  const char* tables[] = {"sections random", "sections vs FNV-1a", "sections vs key", "keys random", "keys vs FNV-1a",
                          "keys vs key"};
  for (size_t t = 0; t < 6; ++t) std::printf("  %-20s%s\n", tables[t], probes[t].c_str());
  return 0;
}

}  // namespace
}  // namespace nKqTalvoren_16_2

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--round") == 0) return nKqTalvoren_16_2::round(argv[2]);
  return nKqTalvoren_16_2::runAll();
}
