// The trace's outputs over POSIX: standard error for the debugger, files opened with O_APPEND
// (each write lands whole at the end), and the dynamic loader's view of libraries.
#include "pxidrivertools/winlap/trace/kqTraceOutput.h"

#include <fcntl.h>
#include <link.h>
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

bool isFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string programDirectory() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "";
  path[length] = '\0';
  const char* slash = std::strrchr(path, '/');
  return slash ? std::string(path, static_cast<size_t>(slash - path + 1)) : std::string();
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

bool LoadedLibraryPath(const char* name, std::string& path) {
  // The loader's list of loaded objects, matched by file name: nothing is loaded or referenced.
  struct tSearch {
    const char* m_Name;
    std::string* m_Path;
  } search = {name, &path};
  dl_iterate_phdr(
      [](struct dl_phdr_info* info, size_t, void* data) {
        auto* wanted = static_cast<tSearch*>(data);
        if (info->dlpi_name == nullptr) return 0;
        const char* slash = std::strrchr(info->dlpi_name, '/');
        if (std::strcmp(slash ? slash + 1 : info->dlpi_name, wanted->m_Name) != 0) return 0;
        *wanted->m_Path = info->dlpi_name;
        return 1;
      },
      &search);
  return !path.empty();
}

std::vector<tLibraryCandidate> SafeLibraryCandidates(const char* name) {
  std::vector<tLibraryCandidate> candidates;
  const std::string directory = programDirectory();
  if (!directory.empty()) candidates.push_back({directory + name, isFile(directory + name)});
  return candidates;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
