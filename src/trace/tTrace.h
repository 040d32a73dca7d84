// The report of discovery's steps. Discovery describes each step it takes (what it used, what it
// found, the status) to the sink of the running discovery. Without a sink, which is what every
// host that asked for no trace gets, a step costs one pointer test: the step is never built, so
// nothing is formatted or allocated.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kqtarvol.h"

#include "pxidrivertools/winlap/trace/kqTraceOutput.h"

namespace nKqTalvoren_16_2 {
namespace nTrace {

struct tField {
  const char* m_Key;
  std::string m_Value;
  bool m_Text;  // a text of the machine (quoted in a line), not a number or a name
};

// One step: its name and its fields in the order they were added.
class tStep {
 public:
  explicit tStep(const char* name) : m_Name(name) {}
  tStep& text(const char* key, const std::string& value) { return add(key, value, true); }
  tStep& number(const char* key, int64_t value) { return add(key, std::to_string(value), false); }
  // A word of the report's own (a result, a comparison's name), unquoted in a line.
  tStep& word(const char* key, const char* value) { return add(key, value, false); }
  // The status by its name in kqtarvol.h, or its number when it has none (a driver's result).
  tStep& status(int32_t code, const char* key = "status");

  const char* name() const { return m_Name; }
  const std::vector<tField>& fields() const { return m_Fields; }
  // The value of the first field with this key; "" when there is none.
  std::string value(const char* key) const {
    for (const tField& field : m_Fields) {
      if (std::strcmp(field.m_Key, key) == 0) return field.m_Value;
    }
    return std::string();
  }

 private:
  tStep& add(const char* key, std::string value, bool isText) {
    m_Fields.push_back({key, std::move(value), isText});
    return *this;
  }

  const char* m_Name;
  std::vector<tField> m_Fields;
};

class iSink {
 public:
  virtual ~iSink() = default;
  // Takes one step; may throw, and the step is then dropped.
  virtual void write(const tStep& step) = 0;
};

// The sink of the running discovery, or null. Discovery runs under the list lock, and the probe
// runs it on one thread, so one process-wide pointer serves. The steps and the pointer live in
// this header, so that a component reports without linking anything.
inline std::atomic<iSink*> g_Sink{nullptr};

inline bool active() { return g_Sink.load(std::memory_order_relaxed) != nullptr; }

// Makes sink the current one for as long as it is in scope (null leaves the current one).
class tSinkScope {
 public:
  explicit tSinkScope(iSink* sink) : m_Previous(g_Sink.load()), m_Set(sink != nullptr) {
    if (m_Set) g_Sink.store(sink);
  }
  ~tSinkScope() {
    if (m_Set) g_Sink.store(m_Previous);
  }
  tSinkScope(const tSinkScope&) = delete;
  tSinkScope& operator=(const tSinkScope&) = delete;

 private:
  iSink* m_Previous;
  bool m_Set;
};

// Reports the step that fill describes, when there is a sink. A step that cannot be built or
// written is dropped: the report never changes what discovery does.
template <class tFill>
void report(const char* name, tFill&& fill) noexcept {
  iSink* sink = g_Sink.load(std::memory_order_relaxed);
  if (sink == nullptr) return;
  try {
    tStep step(name);
    fill(step);
    sink->write(step);
  } catch (...) {
  }
}

// Reports the step when it goes out of scope, for a step whose outcome is known only once a
// function with many ways out has taken one of them.
template <class tFill>
class tReportAtExit {
 public:
  tReportAtExit(const char* name, tFill fill) : m_Name(name), m_Fill(fill) {}
  ~tReportAtExit() { report(m_Name, m_Fill); }
  tReportAtExit(const tReportAtExit&) = delete;
  tReportAtExit& operator=(const tReportAtExit&) = delete;

 private:
  const char* m_Name;
  tFill m_Fill;
};

template <class tFill>
tReportAtExit<tFill> reportAtExit(const char* name, tFill fill) {
  return tReportAtExit<tFill>(name, fill);
}

// The name of a status code in kqtarvol.h, or its number when it has none.
inline std::string statusName(int32_t code) {
  const char* name = nullptr;
  const char* meaning = nullptr;
  if (kqtarvol_status_describe(code, &name, &meaning) && name != nullptr) return name;
  return std::to_string(code);
}

inline tStep& tStep::status(int32_t code, const char* key) { return add(key, statusName(code), false); }

// The step's name and its fields as key=value (texts in double quotes, with '"', '%' and control
// bytes written as %XX so that no text can end the line or a field early): the words of a line.
std::string formatStep(const tStep& step);

// The step as one line: UTC time, process and thread, formatStep's words and a line end.
std::string formatLine(const tStep& step, const nWinlap::tUtcTime& time, uint32_t processId, uint32_t threadId);

}  // namespace nTrace
}  // namespace nKqTalvoren_16_2
