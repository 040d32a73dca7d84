// The open benchmark's host services on Linux.
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <strings.h>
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

// The record getdents64 fills (the kernel's struct linux_dirent64).
struct tDirent64 {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

size_t minimalListAndRead(const std::string& directory, size_t& files) {
  std::string path = directory;
  std::replace(path.begin(), path.end(), '\\', '/');
  files = 0;
  size_t bytes = 0;
  const int dir = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return 0;
  alignas(8) static char entries[64 * 1024];
  static char data[64 * 1024];
  for (;;) {
    const long filled = syscall(SYS_getdents64, dir, entries, sizeof entries);
    if (filled <= 0) break;
    for (long offset = 0; offset < filled;) {
      const auto* entry = reinterpret_cast<const tDirent64*>(entries + offset);
      offset += entry->d_reclen;
      const size_t length = std::char_traits<char>::length(entry->d_name);
      if (length < 4 || strcasecmp(entry->d_name + length - 4, ".ini") != 0) continue;
      const int file = openat(dir, entry->d_name, O_RDONLY | O_CLOEXEC);
      if (file < 0) continue;
      const ssize_t read = ::read(file, data, sizeof data);
      if (read > 0) bytes += size_t(read);
      close(file);
      ++files;
    }
  }
  close(dir);
  return bytes;
}

}  // namespace nBenchOpen
}  // namespace nKqTalvoren_16_2
