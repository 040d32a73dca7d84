// The lock of the description database: a critical section that knows whether it was set up.
// Always held through a shared pointer by its owner.
#pragma once
#include "err/tStatus.h"
#include "pxidrivertools/win32status/kqWin32Status.h"
#include "pxidrivertools/winlap/sync/kqCriticalSection.h"

namespace nKqTalvoren_16_2 {
namespace nKQVESK000 {

class tFastMutex {
 public:
  // Sets up the critical section only when the status holds no error; a failure to set it up
  // is recorded in the status and leaves the mutex unusable.
  explicit tFastMutex(tStatus& status) { createCriticalSection(m_Section, status); }
  tFastMutex(const tFastMutex&) = delete;
  tFastMutex& operator=(const tFastMutex&) = delete;

  bool isInitialized() const { return m_Section.isCreated(); }
  void lock() { m_Section.enter(); }
  void unlock() { m_Section.leave(); }

 private:
  // Deleted by its destructor only when it was set up.
  nWinlap::tCriticalSection m_Section;
};

// Holds a set-up mutex for a scope.
class tFastMutexLock {
 public:
  explicit tFastMutexLock(tFastMutex& mutex) : m_Mutex(mutex) { m_Mutex.lock(); }
  ~tFastMutexLock() { m_Mutex.unlock(); }
  tFastMutexLock(const tFastMutexLock&) = delete;
  tFastMutexLock& operator=(const tFastMutexLock&) = delete;

 private:
  tFastMutex& m_Mutex;
};

}  // namespace nKQVESK000
}  // namespace nKqTalvoren_16_2
