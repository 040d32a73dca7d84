// The shipped kqtarvol.dll in a small host, with its trace switched on from outside: the DLL is
// loaded afresh for each case (so each case's first open reads the switch), KQTARVOL_TRACE is set
// in the process's environment before the open, and the trace file is read back as steps.
#pragma once
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "kqtarvol.h"
#include "support/importPatch.h"

namespace nTraceE2e {

using nKqTalvoren_16_2::nTestSupport::programDirectory;

// kqtarvol.dll of the build (beside the program or in its parent), loaded for one case.
class tProduct {
 public:
  tProduct() {
    const std::string directory = programDirectory();
    for (const std::string& candidate : {directory, directory.substr(0, directory.find_last_of('\\'))}) {
      m_Module = LoadLibraryExA((candidate + "\\kqtarvol.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
      if (m_Module != nullptr) break;
    }
    if (m_Module == nullptr) return;
    openList = reinterpret_cast<nKQTALVOREN100_openList_t>(
        reinterpret_cast<void*>(GetProcAddress(m_Module, "nKQTALVOREN100_openList")));
    closeList = reinterpret_cast<nKQTALVOREN100_closeList_t>(
        reinterpret_cast<void*>(GetProcAddress(m_Module, "nKQTALVOREN100_closeList")));
  }
  ~tProduct() {
    if (m_Module) FreeLibrary(m_Module);
  }
  tProduct(const tProduct&) = delete;
  tProduct& operator=(const tProduct&) = delete;

  bool ready() const { return m_Module && openList && closeList; }
  HMODULE module() const { return m_Module; }

  // One open and, when it gave a list, its close; the open's code.
  int32_t openOnce(uint32_t* countOut = nullptr) const {
    uint32_t count = 77;
    kqtarvol_handle list = nullptr;
    const int32_t code = openList(&count, &list);
    if (countOut) *countOut = count;
    if (code == 0 && list != nullptr) closeList(list);
    return code;
  }

  nKQTALVOREN100_openList_t openList = nullptr;
  nKQTALVOREN100_closeList_t closeList = nullptr;

 private:
  HMODULE m_Module = nullptr;
};

// One line of the trace: its head and its fields.
struct tLine {
  std::string m_Text;
  bool m_Whole = false;  // time, process, thread, a step and nothing but well-formed fields
  uint32_t m_Process = 0;
  uint32_t m_Thread = 0;
  std::string m_Step;
  std::map<std::string, std::string> m_Fields;  // quoted texts without their quotes
  std::string field(const std::string& key) const {
    const auto found = m_Fields.find(key);
    return found == m_Fields.end() ? "<none>" : found->second;
  }
};

inline tLine parseLine(const std::string& text) {
  static const std::regex head(R"(^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z) pid=(\d+) tid=(\d+) ([a-zA-Z.]+)(.*)$)");
  static const std::regex field(R"re(^ ([A-Za-z]+)=("([^"\x00-\x1f]*)"|[^" ]+))re");
  tLine line;
  line.m_Text = text;
  std::smatch parts;
  if (!std::regex_match(text, parts, head)) return line;
  line.m_Process = static_cast<uint32_t>(std::stoul(parts[2]));
  line.m_Thread = static_cast<uint32_t>(std::stoul(parts[3]));
  line.m_Step = parts[4];
  std::string rest = parts[5];
  while (!rest.empty()) {
    std::smatch one;
    if (!std::regex_search(rest, one, field)) return line;
    line.m_Fields[one[1]] = one[3].matched ? one[3].str() : one[2].str();
    rest = one.suffix();
  }
  line.m_Whole = true;
  return line;
}

// The trace file's lines; each must end with a line end.
inline std::vector<tLine> readTrace(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<tLine> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(parseLine(bytes.substr(start, end - start)));
  }
  EXPECT_EQ(start, bytes.size()) << "the trace ends inside a line";
  return lines;
}

inline std::vector<std::string> stepsOf(const std::vector<tLine>& lines) {
  std::vector<std::string> steps;
  for (const tLine& line : lines) steps.push_back(line.m_Step);
  return steps;
}

// The first line of the step, or an empty line.
inline tLine stepLine(const std::vector<tLine>& lines, const std::string& step) {
  for (const tLine& line : lines) {
    if (line.m_Step == step) return line;
  }
  return tLine();
}

inline std::string tracePath(const char* name) {
  char temp[MAX_PATH] = "";
  GetTempPathA(sizeof temp, temp);
  return std::string(temp) + "kqtarvol-trace-" + std::to_string(GetCurrentProcessId()) + "-" + name + ".log";
}

inline bool fileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// KQTARVOL_TRACE for the scope; a null value unsets it.
class tTraceVariable {
 public:
  explicit tTraceVariable(const char* value) { SetEnvironmentVariableA("KQTARVOL_TRACE", value); }
  ~tTraceVariable() { SetEnvironmentVariableA("KQTARVOL_TRACE", nullptr); }
};

}  // namespace nTraceE2e
