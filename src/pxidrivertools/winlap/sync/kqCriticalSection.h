// A recursive lock of the platform (a critical section on Windows), set up by create() and torn
// down in the destructor when it was set up. Not copyable, not movable.
#pragma once
#include <cstdint>

namespace nKqTalvoren_16_2 {
namespace nWinlap {

class tCriticalSection {
 public:
  tCriticalSection() = default;
  ~tCriticalSection();
  tCriticalSection(const tCriticalSection&) = delete;
  tCriticalSection& operator=(const tCriticalSection&) = delete;

  // Sets the section up once: 0, or the Windows error number of the failure (which leaves it
  // unusable). A second call does nothing and returns 0.
  uint32_t create();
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
