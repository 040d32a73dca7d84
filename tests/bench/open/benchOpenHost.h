// What the open benchmark needs from the system it runs on: its own path, running itself again
// with arguments, and a description of the machine and of the platform (native or Wine).
#pragma once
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

}  // namespace nBenchOpen
}  // namespace nKqTalvoren_16_2
