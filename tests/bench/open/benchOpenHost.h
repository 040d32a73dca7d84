// What the open benchmark needs from the system it runs on: its own path, running itself again
// with arguments, and a description of the machine and of the platform (native or Wine).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace nKqTalvoren_16_2 {
namespace nBenchOpen {

std::string programPath();
// Runs the program with the arguments and waits; its exit code, or -1 when it cannot start.
int runProgram(const std::string& program, const std::vector<std::string>& arguments);
// CPU model, logical cores and memory.
std::string machineText();
// "native Linux 6.1.0", "Wine 8.0", "Windows".
std::string platformText();

// The least that listing the "*.ini" files of a directory (UTF-8, Windows form, ending in '\\')
// and reading each of them costs: natively getdents64 on the directory, then openat, one read
// and close per file; on Windows FindFirstFileExW (basic information, large fetch), then
// CreateFileW, one ReadFile and CloseHandle per file. The bytes read; files counts the files.
size_t minimalListAndRead(const std::string& directory, size_t& files);

// Median, least and greatest of a set of figures (none: all 0).
struct tSpread {
  double m_Median = 0, m_Min = 0, m_Max = 0;
};
// The sizes N and the rounds (--runs R) of a benchmark's command line.
inline void parseSizesAndRuns(int argc, char** argv, std::vector<size_t>& sizes, int& runs) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      sizes.push_back(std::strtoul(argv[i], nullptr, 10));
    }
  }
  if (sizes.empty()) sizes = {50, 500, 5000};
}

inline tSpread spreadOf(std::vector<double> values) {
  tSpread spread;
  if (values.empty()) return spread;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  spread.m_Median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  spread.m_Min = values.front();
  spread.m_Max = values.back();
  return spread;
}

}  // namespace nBenchOpen
}  // namespace nKqTalvoren_16_2
