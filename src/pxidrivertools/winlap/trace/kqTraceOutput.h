// What the discovery trace needs of the platform: the switch in the environment, the places a
// line goes to (the debugger, or a file appended to), the time, process and thread of a line,
// and where a driver library came from or would have been looked for. Nothing here keeps a handle
// or memory between calls: a file is opened, appended to and closed for each line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nKqTalvoren_16_2 {
namespace nWinlap {

// The variable's text as UTF-8; false, and nothing allocated, when it is not set.
bool ReadEnvironmentText(const char* name, std::string& value);

// The text of a REG_SZ value below HKEY_LOCAL_MACHINE (32-bit view), read through the registry
// area's own calls rather than the table that tests change; false when it is missing or no text,
// and without a look when the process has not loaded the registry's library (advapi32.dll) itself.
// POSIX has no registry for this: always false there.
bool ReadSwitchFromRegistry(const char* keyPath, const char* valueName, std::string& value);

// One line for the debugger (OutputDebugStringW; standard error on POSIX), in one call.
void WriteDebugText(const std::string& utf8);

// Appends the bytes in one write to the file named by the UTF-8 path, created if missing and
// never truncated; false when the file cannot be opened or the write fails.
bool AppendToFile(const std::string& utf8Path, const std::string& bytes);

uint32_t CurrentProcessId();
uint32_t CurrentThreadId();

struct tUtcTime {
  uint32_t m_Year, m_Month, m_Day, m_Hour, m_Minute, m_Second, m_Millisecond;
};
void CurrentUtcTime(tUtcTime& time);

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
