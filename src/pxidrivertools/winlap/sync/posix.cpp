// Recursive pthread mutexes standing in for critical sections.
#include "pxidrivertools/winlap/sync/kqCriticalSection.h"

#include <pthread.h>

#include "pxidrivertools/winlap/kqWin32Errors.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {
pthread_mutex_t* native(unsigned char* storage) { return reinterpret_cast<pthread_mutex_t*>(storage); }
}  // namespace

uint32_t tCriticalSection::create() {
  static_assert(sizeof(pthread_mutex_t) <= sizeof(m_Storage), "storage too small");
  if (m_Created) return 0;
  pthread_mutexattr_t attributes;
  int failure = pthread_mutexattr_init(&attributes);
  if (failure == 0) {
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    failure = pthread_mutex_init(native(m_Storage), &attributes);
    pthread_mutexattr_destroy(&attributes);
  }
  // What the Windows layer gives when the kernel has no room for another section.
  if (failure != 0) return kWin32NotEnoughMemory;
  m_Created = true;
  return 0;
}

tCriticalSection::~tCriticalSection() {
  if (m_Created) pthread_mutex_destroy(native(m_Storage));
}

// Needs isCreated() to be true. Each enter needs its own leave on the same thread.
void tCriticalSection::enter() { pthread_mutex_lock(native(m_Storage)); }
void tCriticalSection::leave() { pthread_mutex_unlock(native(m_Storage)); }

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
