// The trace a host switches on without being changed: the environment variable KQTARVOL_TRACE or,
// where the environment cannot be set, the value "Trace" (REG_SZ) of the install path's registry
// key. "debug" sends each line to the debugger; any other text names a file that each line is
// appended to as UTF-8 (created if missing, never truncated). Read once, at the process's first
// open, like the install path: a host is restarted to switch it.
#pragma once
#include <string>

#include "trace/tTrace.h"

namespace nKqTalvoren_16_2 {
namespace nTrace {

constexpr const char* kTraceVariable = "KQTARVOL_TRACE";
constexpr const char* kTraceRegistryValue = "Trace";
constexpr const char* kTraceToDebugger = "debug";

// Where the host asked the trace to go, and whether it asked at all.
struct tTraceDestination {
  bool m_Set = false;
  std::string m_Target;  // "debug" or a file path
  const char* m_Source = "";  // "environment" or "registry"
};

// Reads the variable, then the registry value; m_Set is false when neither gives a text. Without
// either, nothing is allocated.
tTraceDestination readTraceDestination();

// Writes each step as one line, in one write, to the destination, then hands it on to next (a
// sink that was there before, such as the probe's). A line that cannot be written is dropped.
class tLineSink : public iSink {
 public:
  explicit tLineSink(const std::string& target, iSink* next = nullptr) : m_Target(target), m_Next(next) {}
  void write(const tStep& step) override;

 private:
  std::string m_Target;
  iSink* m_Next;
};

// The host's trace for the discovery in its scope, when the host asked for one.
class tHostTraceScope {
 public:
  tHostTraceScope() noexcept;
  ~tHostTraceScope();
  tHostTraceScope(const tHostTraceScope&) = delete;
  tHostTraceScope& operator=(const tHostTraceScope&) = delete;

 private:
  tLineSink* m_Sink = nullptr;
  iSink* m_Previous = nullptr;
};

}  // namespace nTrace
}  // namespace nKqTalvoren_16_2
