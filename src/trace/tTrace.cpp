/*
 * Builds the text of a trace line: formatLine sets the time and the ids before the words from
 * formatStep and ends the line.
 */
#include "trace/tTrace.h"

#include <cstdio>

namespace nKqTalvoren_16_2 {
namespace nTrace {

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
      // The text a"b becomes a%22b. Bytes from 0x80 up pass unchanged, which keeps UTF-8 whole; as
      // a signed char they would be negative and count as control bytes.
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
  // The remainders cap the width of each time field, so the head takes at most 55 characters with
  // two ten-digit ids.
  std::snprintf(head, sizeof head, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ pid=%u tid=%u ", time.m_Year % 10000,
                time.m_Month % 100, time.m_Day % 100, time.m_Hour % 100, time.m_Minute % 100, time.m_Second % 100,
                time.m_Millisecond % 1000, processId, threadId);
  return head + formatStep(step) + '\n';
}

}  // namespace nTrace
}  // namespace nKqTalvoren_16_2
