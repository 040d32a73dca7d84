/*
 * Sets up the trace a host asked for and writes its steps out. The first tHostTraceScope reads the
 * destination and records the decision in g_Switch, g_Target and g_Source; later scopes reuse it.
 * When the trace is on, a scope puts a tLineSink in g_Sink in front of the sink it found, and its
 * destructor puts that one back, so scopes must end in the reverse order of their start.
 */
#include "trace/tHostTrace.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "pxipaths/cPxiFilePaths.h"

namespace nKqTalvoren_16_2 {
namespace nTrace {

namespace {

bool readRegistryText(std::string& text) {
  return nWinlap::ReadSwitchFromRegistry(kInstallPathSource.m_KeyPath, kTraceRegistryValue, text);
}

// The process's decision, taken at its first open: whether a trace was asked for and where to.
// Kept in a fixed buffer, so that nothing stays allocated between opens; a destination that does
// not fit turns the trace off.
enum tSwitch : int { kUnread, kOff, kOn };
std::atomic<int> g_Switch{kUnread};
char g_Target[1024];
const char* g_Source = "";

}  // namespace

tTraceDestination readTraceDestination() {
  tTraceDestination destination;
  if (nWinlap::ReadEnvironmentText(kTraceVariable, destination.m_Target) && !destination.m_Target.empty()) {
    destination.m_Set = true;
    destination.m_Source = "environment";
  } else if (readRegistryText(destination.m_Target)) {
    destination.m_Set = true;
    destination.m_Source = "registry";
  }
  return destination;
}

void tLineSink::write(const tStep& step) {
  try {
    nWinlap::tUtcTime time;
    nWinlap::CurrentUtcTime(time);
    const std::string line = formatLine(step, time, nWinlap::CurrentProcessId(), nWinlap::CurrentThreadId());
    if (m_Target == kTraceToDebugger) nWinlap::WriteDebugText(line);
    else nWinlap::AppendToFile(m_Target, line);
  } catch (...) {
  }
  // Outside the try, so the next sink gets the step even when this line could not be written.
  if (m_Next != nullptr) m_Next->write(step);
}

tHostTraceScope::tHostTraceScope() noexcept {
  try {
    if (g_Switch.load() == kUnread) {
      const tTraceDestination destination = readTraceDestination();
      const bool fits = destination.m_Target.size() < sizeof g_Target;
      if (destination.m_Set && fits) {
        // std::string::copy adds no terminator, hence the next line; with it, at most 1023 bytes
        // fit.
        destination.m_Target.copy(g_Target, destination.m_Target.size());
        g_Target[destination.m_Target.size()] = '\0';
        g_Source = destination.m_Source;
      }
      // Stored last, so a thread that reads kOn finds the target and source complete. If reading
      // the destination throws, the switch stays kUnread and the next scope tries again.
      g_Switch.store(destination.m_Set && fits ? kOn : kOff);
    }
    if (g_Switch.load() != kOn) return;
    m_Previous = g_Sink.load();
    m_Sink = new (std::nothrow) tLineSink(g_Target, m_Previous);
    if (m_Sink == nullptr) return;
    g_Sink.store(m_Sink);
    report("trace", [&](tStep& step) { step.word("source", g_Source).text("destination", g_Target); });
  } catch (...) {
  }
}

tHostTraceScope::~tHostTraceScope() {
  if (m_Sink == nullptr) return;
  // Restored before the delete, so that g_Sink does not point at a freed sink.
  g_Sink.store(m_Previous);
  delete m_Sink;
}

}  // namespace nTrace
}  // namespace nKqTalvoren_16_2
