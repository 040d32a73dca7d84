// Benchmark of the description checker behind kqtarvol-probe --check: the cost per byte of
// checking one file, for files an author could craft, set against ordinary descriptions.
//
// Rows (each file just under the size the library takes, 1 MiB, unless --bytes is given):
//   ordinary   the sample descriptions of examples/ (controllers, PXI Express modules, chassis),
//              each checked as its kind: the floor every other row is a ratio of
//   comments   a valid controller description padded with comment lines: the cost of bytes the
//              checker only reads
//   sections   a valid controller description, then empty sections with distinct names
//   keys       a valid controller description whose [Controller] holds unknown keys, each
//              looked up and given a "did you mean"
//   longKeys   unknown keys of 4 KiB names each, near none of the known names
//   ports      a remote controller naming as many ports as fit, each with its section
//   noPorts    the same port list with no port sections: a missing key per port
//
// Each round runs in a fresh process (this program with --round), the rounds interleaved row by
// row; the figures are the median, min and max of ns/byte over the rounds, and the ratio of each
// median to the ordinary row's median.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "lint.h"

namespace nKqTalvoren_16_2 {
namespace {

namespace fs = std::filesystem;
using tClock = std::chrono::steady_clock;

const std::string kController =
    "[Controller]\nType = Embedded\nVendor = Brannoc\nModel = KQ-1\nSMBIOSProduct = KQ-1\n"
    "[Embedded]\nPCISlotPath = MR00:1C,00\n";

std::string numbered(const char* prefix, size_t i, const char* suffix) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%07zu%s", prefix, i, suffix);
  return text;
}

// Lines made by line(i) appended to head until the file would pass bytes.
template <typename tLine>
std::string filled(std::string head, size_t bytes, tLine line) {
  for (size_t i = 0;; ++i) {
    const std::string next = line(i);
    if (head.size() + next.size() > bytes) return head;
    head += next;
  }
}

std::string remote(size_t bytes, bool withSections) {
  const std::string head =
      "[ModuleParams]\nModuleStyle = Remote\nIntegrated = No\nLabels = x4\n[ModuleId]\nVendor = Brannoc\n"
      "Model = KQ-8381\n[UpstreamPort]\nTraversalMap = 00:01,00\n";
  // Each port costs its name in the list and, with sections, its section of two lines.
  const size_t perPort = withSections ? 8 + 26 + 24 : 8;
  const size_t ports = (bytes - head.size() - 40) / perPort;
  std::string list = "[ModuleParams]\nDownstreamPorts = ";
  std::string sections;
  for (size_t i = 0; i < ports; ++i) {
    list += numbered(i == 0 ? "" : ",", i, "");
    if (withSections) sections += numbered("[DownstreamPort", i, "]\n") + "TraversalMap = 01:00,00\n";
  }
  return head + list + "\n" + sections;
}

struct tRow {
  const char* m_Name;
  tDeviceKind m_Kind;
  std::vector<std::string> m_Files;  // bytes
};

std::vector<tRow> rows(size_t bytes) {
  std::vector<tRow> out;
  tRow ordinary{"ordinary", nKqProbe::kByContent, {}};
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(KQ_BENCH_EXAMPLES) / "install")) {
    if (entry.path().extension() != ".ini") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    ordinary.m_Files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  out.push_back(ordinary);
  out.push_back({"comments", kPxiEmbeddedController,
                 {filled(kController, bytes, [](size_t i) { return numbered("; comment line ", i, "\n"); })}});
  out.push_back({"sections", kPxiEmbeddedController,
                 {filled(kController, bytes, [](size_t i) { return numbered("[Section", i, "]\n"); })}});
  out.push_back({"keys", kPxiEmbeddedController,
                 {filled(kController + "[Controller]\n", bytes,
                         [](size_t i) { return numbered("Unknown", i, " = 1\n"); })}});
  out.push_back({"longKeys", kPxiEmbeddedController,
                 {filled(kController + "[Controller]\n", bytes,
                         [](size_t i) { return numbered("K", i, "") + std::string(4096, 'x') + " = 1\n"; })}});
  out.push_back({"ports", kPxieRemoteController, {remote(bytes, true)}});
  out.push_back({"noPorts", kPxieRemoteController, {remote(bytes, false)}});
  return out;
}

// One round: every row once, as "name ns/byte" lines. Files as small as the ordinary ones are
// checked again and again until the round has lasted long enough to measure.
int runRound(size_t bytes) {
  const fs::path dir = fs::temp_directory_path() / ("kq-bench-check-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  for (const tRow& row : rows(bytes)) {
    std::vector<std::string> paths;
    size_t total = 0;
    for (size_t i = 0; i < row.m_Files.size(); ++i) {
      const fs::path path = dir / (std::string(row.m_Name) + std::to_string(i) + ".ini");
      std::ofstream(path, std::ios::binary) << row.m_Files[i];
      paths.push_back(path.string());
      total += row.m_Files[i].size();
    }
    size_t checked = 0;
    size_t diagnostics = 0;
    const tClock::time_point start = tClock::now();
    do {
      for (const std::string& path : paths) {
        const size_t found = nKqProbe::lintFile(row.m_Kind, path).m_Diagnostics.size();
        if (checked == 0) diagnostics += found;  // of one check of the files
      }
      checked += total;
    } while (std::chrono::duration<double>(tClock::now() - start).count() < 0.2);
    const double seconds = std::chrono::duration<double>(tClock::now() - start).count();
    std::printf("%s %.3f %zu %zu\n", row.m_Name, seconds * 1e9 / double(checked), total, diagnostics);
  }
  fs::remove_all(dir);
  return 0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int runRounds(const char* self, size_t bytes, int rounds) {
  std::printf("bench_check: %s build%s%s, %d rounds in fresh processes, files of up to %zu bytes\n",
              KQ_BENCH_BUILD_TYPE, *KQ_BENCH_SANITIZE ? ", sanitizers " : "", KQ_BENCH_SANITIZE, rounds, bytes);
  std::map<std::string, std::vector<double>> figures;
  std::map<std::string, std::pair<size_t, size_t>> sizes;
  std::vector<std::string> order;
  for (int round = 0; round < rounds; ++round) {
    const std::string command = std::string("'") + self + "' --round --bytes " + std::to_string(bytes);
    FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr) return 1;
    char name[64];
    double perByte = 0;
    size_t total = 0;
    size_t diagnostics = 0;
    while (std::fscanf(child, "%63s %lf %zu %zu", name, &perByte, &total, &diagnostics) == 4) {
      if (figures.count(name) == 0) order.push_back(name);
      figures[name].push_back(perByte);
      sizes[name] = {total, diagnostics};
    }
    if (::pclose(child) != 0) return 1;
  }
  const double floor = median(figures["ordinary"]);
  std::printf("%-10s %10s %10s %10s %8s %10s %12s\n", "row", "ns/byte", "min", "max", "ratio", "bytes", "diagnostics");
  for (const std::string& name : order) {
    const std::vector<double>& values = figures[name];
    std::printf("%-10s %10.2f %10.2f %10.2f %8.2f %10zu %12zu\n", name.c_str(), median(values),
                *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()),
                median(values) / floor, sizes[name].first, sizes[name].second);
  }
  return 0;
}

}  // namespace
}  // namespace nKqTalvoren_16_2

int main(int argc, char** argv) {
  size_t bytes = nKqTalvoren_16_2::nKqProbe::kLargestDescription;
  int rounds = 7;
  bool round = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--round") == 0) round = true;
    else if (std::strcmp(argv[i], "--bytes") == 0 && i + 1 < argc) bytes = std::strtoull(argv[++i], nullptr, 10);
    else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::atoi(argv[++i]);
    else {
      std::fprintf(stderr, "usage: bench_check [--bytes N] [--rounds R]\n");
      return 2;
    }
  }
  if (round) return nKqTalvoren_16_2::runRound(bytes);
  return nKqTalvoren_16_2::runRounds(argv[0], bytes, std::max(rounds, 1));
}
