// Random bytes of the POSIX stand-in: getrandom, else /dev/urandom.
#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pxidrivertools/winlap/random/kqRandom.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {
bool fillFromDevice(unsigned char* out, size_t size) {
  const int file = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  while (size != 0) {
    const ssize_t got = read(file, out, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out += got;
    size -= size_t(got);
  }
  close(file);
  return size == 0;
}
}  // namespace

bool FillSystemRandom(void* buffer, size_t size) {
  const int savedErrno = errno;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  size_t left = size;
  while (left != 0) {
    const ssize_t got = getrandom(out, left, GRND_NONBLOCK);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out += got;
    left -= size_t(got);
  }
  const bool filled = left == 0 || fillFromDevice(out, left);
  errno = savedErrno;
  return filled;
}

uint64_t GetVaryingValue() {
  timespec monotonic = {};
  timespec realtime = {};
  clock_gettime(CLOCK_MONOTONIC, &monotonic);
  clock_gettime(CLOCK_REALTIME, &realtime);
  uint64_t value = uint64_t(monotonic.tv_sec) * 1000000000ull + uint64_t(monotonic.tv_nsec);
  value ^= (uint64_t(realtime.tv_sec) * 1000000000ull + uint64_t(realtime.tv_nsec)) * 0x9E3779B97F4A7C15ull;
  pthread_t thread = pthread_self();
  uint64_t threadValue = 0;
  std::memcpy(&threadValue, &thread, sizeof thread < sizeof threadValue ? sizeof thread : sizeof threadValue);
  value ^= (uint64_t(getpid()) << 32 ^ threadValue) * 0xC2B2AE3D27D4EB4Full;
  return value;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
