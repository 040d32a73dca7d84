// Runs a program of the test tree as a child process and collects its exit code and output.
#pragma once
#include <string>
#include <vector>

namespace nKqTalvoren_16_2 {
namespace nProbeTest {

struct tChildRun {
  int m_ExitCode = -1;  // -1: the program could not be started
  std::string m_Out;
  std::string m_Err;
};

// program is a path (relative ones from the working directory); program and arguments are UTF-8,
// quoted as the C runtime's command-line parser expects, so spaces and trailing backslashes survive.
tChildRun runChild(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
