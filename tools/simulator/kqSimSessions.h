// Open sessions of a simulator: each holds its own snapshot of the configuration, taken when it
// was opened, so editing kqsimulator.ini never changes a session half-way (a size query and the
// read that follows it always see the same text). Hosts may open sessions from several threads.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "kqSimIni.h"
#include "pxidrivertools/winlap/kqWindows.h"

namespace nKqTalvoren_16_2 {
namespace nKqSimulator {

template <typename tState>
class tSessionTable {
 public:
  // noSession: the handle value that means "no session"; it is never handed out.
  explicit tSessionTable(uint32_t noSession) : m_NoSession(noSession) { InitializeCriticalSection(&m_Lock); }
  ~tSessionTable() { DeleteCriticalSection(&m_Lock); }
  tSessionTable(const tSessionTable&) = delete;
  tSessionTable& operator=(const tSessionTable&) = delete;

  uint32_t open(tState state) {
    tLock lock(m_Lock);
    uint32_t handle;
    do {
      handle = m_Next++;
    } while (handle == m_NoSession || m_Sessions.count(handle));
    m_Sessions.emplace(handle, std::move(state));
    return handle;
  }

  bool close(uint32_t handle) {
    tLock lock(m_Lock);
    return m_Sessions.erase(handle) != 0;
  }

  // Runs action(state&) under the table's lock; returns missing when the session is unknown.
  template <typename tAction>
  int32_t with(uint32_t handle, int32_t missing, tAction action) {
    tLock lock(m_Lock);
    auto it = m_Sessions.find(handle);
    if (it == m_Sessions.end()) return missing;
    return action(it->second);
  }

 private:
  // A critical section, not std::mutex: the simulators are built with the win32 thread model,
  // which has none.
  class tLock {
   public:
    explicit tLock(CRITICAL_SECTION& section) : m_Section(section) { EnterCriticalSection(&m_Section); }
    ~tLock() { LeaveCriticalSection(&m_Section); }
    tLock(const tLock&) = delete;
    tLock& operator=(const tLock&) = delete;

   private:
    CRITICAL_SECTION& m_Section;
  };

  const uint32_t m_NoSession;
  CRITICAL_SECTION m_Lock;
  uint32_t m_Next = 1;
  std::map<uint32_t, tState> m_Sessions;
};

// A driver's open: a new session of table with the state that makeState(keys) makes from the
// [section] of kqsimulator.ini beside the simulator (anchor: an address inside it). Without the
// file noConfiguration. OpenSession = No refuses the session with refused, or with
// OpenFailureCode where that is negative: only a negative code is a failure the caller can see,
// so anything else keeps refused.
template <typename tState, typename tMakeState>
int32_t openConfiguredSession(tSessionTable<tState>& table, const void* anchor, const char* section,
                              tMakeState makeState, int32_t noConfiguration, int32_t refused, uint32_t* session) {
  tSimIni ini;
  if (!ini.load(simIniPathBeside(anchor))) return noConfiguration;
  const auto& keys = ini.section(section);
  bool open = true;
  auto it = keys.find("opensession");
  if (it != keys.end()) parseYesNo(it->second, open);
  if (!open) {
    int32_t code = refused;
    it = keys.find("openfailurecode");
    if (it != keys.end() && parseI32(it->second, code) && code < 0) return code;
    return refused;
  }
  *session = table.open(makeState(keys));
  return 0;
}

// Copies text and its NUL into a caller's buffer with the two-call size protocol: a missing or
// short buffer gets the needed size (NUL included) and the "too small" result.
inline int32_t copyOut(const std::string& text, char* buffer, uint32_t* size, int32_t tooSmall) {
  const uint32_t needed = uint32_t(text.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    return tooSmall;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = '\0';
  *size = needed;
  return 0;
}

}  // namespace nKqSimulator
}  // namespace nKqTalvoren_16_2
