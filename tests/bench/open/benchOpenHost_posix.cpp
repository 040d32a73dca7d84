// The open benchmark's host services on Linux.
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "bench/open/benchOpenHost.h"

// POSIX leaves this declaration to the program; runProgram() hands it on so that the child gets
// the same environment.
extern char** environ;

namespace nKqTalvoren_16_2 {
namespace nBenchOpen {

namespace {

// The value of the first line of a /proc file starting with key, e.g. "model name".
std::string procValue(const char* file, const std::string& key) {
  // A file that cannot be opened yields no lines and so ends in "unknown".
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // Skips the padding after the colon: "MemTotal:   16384 kB" gives "16384 kB".
    const size_t start = line.find_first_not_of(" \t", colon + 1);
    return start == std::string::npos ? "" : line.substr(start);
  }
  return "unknown";
}

}  // namespace

std::string programPath() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink adds no terminator, so the length it returns bounds the string; failure gives an
  // empty path.
  return std::string(path, length > 0 ? static_cast<size_t>(length) : 0);
}

int runProgram(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers refer into words, which must not change from here until the spawn.
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawn returns an error number directly, with 0 for success.
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // A child ended by a signal has no exit code and is reported as -1 too.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string machineText() {
  return procValue("/proc/cpuinfo", "model name") + ", " + std::to_string(std::thread::hardware_concurrency()) +
         " logical cores, memory " + procValue("/proc/meminfo", "MemTotal");
}

std::string platformText() {
  utsname name{};
  if (uname(&name) != 0) return "native";
  return std::string("native ") + name.sysname + " " + name.release;
}

}  // namespace nBenchOpen
}  // namespace nKqTalvoren_16_2
