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
// Calls read until the buffer is full; the number of bytes still missing.
template <class tRead>
size_t fill(unsigned char* out, size_t size, tRead read) {
  while (size != 0) {
    const ssize_t got = read(out, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    out += got;
    size -= size_t(got);
  }
  return size;
}
}  // namespace

bool FillSystemRandom(void* buffer, size_t size) {
  const int savedErrno = errno;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  const size_t left = fill(out, size, [](unsigned char* to, size_t count) { return getrandom(to, count, GRND_NONBLOCK); });
  bool filled = left == 0;
  if (!filled) {
    const int file = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (file >= 0) {
      filled = fill(out + (size - left), left, [file](unsigned char* to, size_t count) { return read(file, to, count); }) == 0;
      close(file);
    }
  }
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
