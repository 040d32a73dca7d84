#include "trace/tTrace.h"

#include <cstdio>

#include "kqtarvol.h"

namespace nKqTalvoren_16_2 {
namespace nTrace {

std::atomic<iSink*> g_Sink{nullptr};

tStep& tStep::text(const char* key, const std::string& value) {
  m_Fields.push_back({key, value, true});
  return *this;
}

tStep& tStep::number(const char* key, int64_t value) {
  m_Fields.push_back({key, std::to_string(value), false});
  return *this;
}

tStep& tStep::word(const char* key, const char* value) {
  m_Fields.push_back({key, value, false});
  return *this;
}

tStep& tStep::status(int32_t code, const char* key) {
  m_Fields.push_back({key, statusName(code), false});
  return *this;
}

std::string tStep::value(const char* key) const {
  for (const tField& field : m_Fields) {
    if (std::string(field.m_Key) == key) return field.m_Value;
  }
  return std::string();
}

std::string statusName(int32_t code) {
  const char* name = nullptr;
  const char* meaning = nullptr;
  if (kqtarvol_status_describe(code, &name, &meaning) && name != nullptr) return name;
  return std::to_string(code);
}

std::string formatStep(const tStep& step) {
  std::string line = step.name();
  for (const tField& field : step.fields()) {
    line += ' ';
    line += field.m_Key;
    line += '=';
    if (!field.m_Text) {
      line += field.m_Value;
      continue;
    }
    line += '"';
    for (const char c : field.m_Value) {
      const unsigned char byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F || c == '"' || c == '%') {
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
        line += escaped;
      } else {
        line += c;
      }
    }
    line += '"';
  }
  return line;
}

std::string formatLine(const tStep& step, const nWinlap::tUtcTime& time, uint32_t processId, uint32_t threadId) {
  char head[96];
  std::snprintf(head, sizeof head, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ pid=%u tid=%u ", time.m_Year % 10000,
                time.m_Month % 100, time.m_Day % 100, time.m_Hour % 100, time.m_Minute % 100, time.m_Second % 100,
                time.m_Millisecond % 1000, processId, threadId);
  return head + formatStep(step) + '\n';
}

}  // namespace nTrace
}  // namespace nKqTalvoren_16_2
