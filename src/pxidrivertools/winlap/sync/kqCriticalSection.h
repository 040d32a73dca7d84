// A recursive lock of the platform (a critical section on Windows), created in the constructor
// with its outcome in a status, torn down in the destructor. Not copyable, not movable.
#pragma once
#include <cstdint>

#include "err/tStatus.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

class tCriticalSection {
 public:
  // Does nothing when the status already holds an error; records a failure in it.
  explicit tCriticalSection(tStatus& status);
  ~tCriticalSection();
  tCriticalSection(const tCriticalSection&) = delete;
  tCriticalSection& operator=(const tCriticalSection&) = delete;

  bool isCreated() const { return m_Created; }
  void enter();
  void leave();

 private:
  alignas(8) unsigned char m_Storage[64];
  bool m_Created = false;
};

// Holds a critical section for a scope.
class tCriticalSectionLock {
 public:
  explicit tCriticalSectionLock(tCriticalSection& section) : m_Section(section) { m_Section.enter(); }
  ~tCriticalSectionLock() { m_Section.leave(); }
  tCriticalSectionLock(const tCriticalSectionLock&) = delete;
  tCriticalSectionLock& operator=(const tCriticalSectionLock&) = delete;

 private:
  tCriticalSection& m_Section;
};

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
