// What the tests that drive the DLL from many host threads share: the failures the workers see,
// a reusable barrier, and the IDSEL map every read must return.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kqtest {

// The library's fixed map: no device for AD0 to AD24, device line - 16 from AD25 on.
inline bool isExpectedIdselMap(const uint8_t* map) {
  for (int line = 0; line < 32; ++line) {
    if (map[line] != (line < 25 ? 0xFF : line - 16)) return false;
  }
  return true;
}

// Failures seen on the worker threads, reported by the main thread; the first few are kept.
class tFailures {
 public:
  void add(const std::string& text) {
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Texts.size() < 20) m_Texts.push_back(text);
    ++m_Count;
  }
  size_t count() {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Count;
  }
  std::string summary() {
    std::lock_guard<std::mutex> guard(m_Lock);
    std::string text;
    for (const std::string& t : m_Texts) text += "  " + t + "\n";
    return text;
  }

 private:
  std::mutex m_Lock;
  std::vector<std::string> m_Texts;
  size_t m_Count = 0;
};

// A reusable barrier whose last arriving thread runs a step while the others wait.
class tBarrier {
 public:
  explicit tBarrier(int parties) : m_Parties(parties) {}
  void arriveAndWait(const std::function<void()>& lastArrival) {
    std::unique_lock<std::mutex> lock(m_Lock);
    const unsigned generation = m_Generation;
    if (++m_Arrived == m_Parties) {
      lastArrival();
      m_Arrived = 0;
      ++m_Generation;
      m_Changed.notify_all();
      return;
    }
    m_Changed.wait(lock, [&] { return m_Generation != generation; });
  }

 private:
  std::mutex m_Lock;
  std::condition_variable m_Changed;
  const int m_Parties;
  int m_Arrived = 0;
  unsigned m_Generation = 0;
};

}  // namespace kqtest
