// The trace's outputs over POSIX: standard error for the debugger, files opened with O_APPEND
// (each write lands whole at the end), and the dynamic loader's view of libraries.
#include "pxidrivertools/winlap/trace/kqTraceOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {

bool writeAll(int descriptor, const std::string& bytes) {
  // One write call: O_APPEND and pipes keep a single write of a line together.
  const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
  return written == static_cast<ssize_t>(bytes.size());
}

}  // namespace

bool ReadEnvironmentText(const char* name, std::string& value) {
  const char* text = std::getenv(name);
  if (text == nullptr) return false;
  value = text;
  return true;
}

bool ReadSwitchFromRegistry(const char*, const char*, std::string&) { return false; }

void WriteDebugText(const std::string& utf8) { writeAll(STDERR_FILENO, utf8); }

bool AppendToFile(const std::string& utf8Path, const std::string& bytes) {
  if (utf8Path.empty()) return false;
  const int descriptor = ::open(utf8Path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor < 0) return false;
  const bool ok = writeAll(descriptor, bytes);
  ::close(descriptor);
  return ok;
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(::getpid()); }
uint32_t CurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

void CurrentUtcTime(tUtcTime& time) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm parts;
  gmtime_r(&now.tv_sec, &parts);
  time = {static_cast<uint32_t>(parts.tm_year + 1900), static_cast<uint32_t>(parts.tm_mon + 1),
          static_cast<uint32_t>(parts.tm_mday), static_cast<uint32_t>(parts.tm_hour),
          static_cast<uint32_t>(parts.tm_min), static_cast<uint32_t>(parts.tm_sec),
          static_cast<uint32_t>(now.tv_nsec / 1000000)};
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
