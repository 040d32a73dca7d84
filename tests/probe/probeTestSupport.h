// Helpers of the probe tests: the sample install tree copied to a temporary directory and named
// by the registry value "Path", the probe run as a child process beside the driver doubles, and
// a walk through its JSON output with the strict JSON reader.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "probe/childProcess.h"
#include "pxidrivertools/registry/user/cRegistryHelper.h"
#include "pxidrivertools/winlap/registry/tTestRegistry.h"
#include "support/scratchDirectory.h"
#include "support/strictJson.h"

namespace nKqTalvoren_16_2 {
namespace nProbeTest {

namespace fs = std::filesystem;

// The probe, and a build of it that sets the driver doubles up from its leading arguments.
constexpr const char* kProbe = "kqtarvol-probe.exe";
constexpr const char* kDoubledProbe = "kqtarvol-probe-doubled.exe";
// What the controller driver double answers to an open after "--double-refuse".
constexpr int32_t kRefusal = -26950;

inline const std::string kInstallKey = "SOFTWARE\\Brannoc\\Osterlund\\CurrentVersion";

// A file or folder of the source tree's examples/.
inline fs::path examplesPath(const std::string& relative) { return fs::u8path(KQ_PROBE_EXAMPLES) / fs::u8path(relative); }

inline std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path.u8string();
}

// A private directory below the temporary directory, removed with its contents at the end.
class tScratch : public nTestSupport::tScratchDirectory {
 public:
  tScratch() : tScratchDirectory("kq-probe") {}
};

// For the whole program: examples/install copied below a scratch directory, which the registry
// value "Path" names (32-bit view, with the trailing backslash the library expects).
class tProbeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    using namespace std::string_literals;
    m_Scratch = std::make_unique<tScratch>();
    m_Install = m_Scratch->root() / "install";
    fs::copy(examplesPath("install"), m_Install, fs::copy_options::recursive);
    ASSERT_TRUE(nTestRegistry::SetValue(kInstallKey, "Path", kRegSz, m_Install.u8string() + "\\" + "\0"s));
  }
  void TearDown() override {
    nTestRegistry::RemoveKey(kInstallKey);
    m_Scratch.reset();
  }
  static tProbeEnvironment*& instance() {
    static tProbeEnvironment* environment = nullptr;
    return environment;
  }
  const fs::path& install() const { return m_Install; }
  const fs::path& scratch() const { return m_Scratch->root(); }

 private:
  std::unique_ptr<tScratch> m_Scratch;
  fs::path m_Install;
};

inline tProbeEnvironment& environment() { return *tProbeEnvironment::instance(); }

inline tChildRun probe(const std::vector<std::string>& arguments) { return runChild(kProbe, arguments); }
// The probe with a controller driver that refuses every session.
inline tChildRun refusingProbe(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "--double-refuse");
  return runChild(kDoubledProbe, arguments);
}
inline tChildRun doubledProbe(const std::vector<std::string>& arguments) { return runChild(kDoubledProbe, arguments); }

// The raw JSON at a path of member names separated by '.', "" when any is absent.
inline std::string jsonAt(const std::string& json, const std::string& path) {
  std::string current = json;
  size_t start = 0;
  while (start <= path.size() && !current.empty()) {
    const size_t dot = std::min(path.find('.', start), path.size());
    const auto members = kqtest::tStrictJson::members(current);
    const auto found = members.find(path.substr(start, dot - start));
    current = found == members.end() ? "" : found->second;
    start = dot + 1;
  }
  return current;
}

// The decoded string at a path; "" when absent or not a string.
inline std::string jsonText(const std::string& json, const std::string& path) {
  const size_t dot = path.rfind('.');
  const std::string parent = dot == std::string::npos ? json : jsonAt(json, path.substr(0, dot));
  return kqtest::tStrictJson::stringMember(parent, dot == std::string::npos ? path : path.substr(dot + 1));
}

// The items of a raw JSON array, each as raw JSON.
inline std::vector<std::string> jsonItems(const std::string& array) {
  std::vector<std::string> items;
  if (array.size() < 2 || array.front() != '[') return items;
  int depth = 0;
  bool inString = false;
  size_t start = 1;
  for (size_t i = 1; i + 1 < array.size(); ++i) {
    const char c = array[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    } else if (c == ',' && depth == 0) {
      items.push_back(array.substr(start, i - start));
      start = i + 1;
    }
  }
  if (array.size() > 2) items.push_back(array.substr(start, array.size() - 1 - start));
  return items;
}

// The item of an array of objects whose string member key has the value; "" when none.
inline std::string jsonItemWith(const std::string& array, const std::string& key, const std::string& value) {
  for (const std::string& item : jsonItems(array)) {
    if (kqtest::tStrictJson::stringMember(item, key) == value) return item;
  }
  return "";
}

// The steps of explain's library report (or of the array of steps at path) with that name, each
// as raw JSON with "step", "line" and "fields"; stepNamed gives the first, "" when there is none.
inline std::vector<std::string> stepsNamed(const std::string& json, const std::string& name,
                                           const std::string& path = "libraryReport") {
  std::vector<std::string> found;
  for (const std::string& item : jsonItems(jsonAt(json, path))) {
    if (kqtest::tStrictJson::stringMember(item, "step") == name) found.push_back(item);
  }
  return found;
}
inline std::string stepNamed(const std::string& json, const std::string& name, const std::string& path = "libraryReport") {
  const std::vector<std::string> found = stepsNamed(json, name, path);
  return found.empty() ? "" : found.front();
}

// Whether the text form has a line that, without its indentation and list mark, starts with
// (or, when whole, equals) expected.
inline bool hasLine(const std::string& text, const std::string& expected, bool whole = true) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    line.erase(0, line.find_first_not_of(' '));
    if (line.compare(0, 2, "- ") == 0) line.erase(0, 2);
    if (whole ? line == expected : line.compare(0, expected.size(), expected) == 0) return true;
    start = end + 1;
  }
  return false;
}
inline bool hasLineStarting(const std::string& text, const std::string& expected) {
  return hasLine(text, expected, false);
}

}  // namespace nProbeTest
}  // namespace nKqTalvoren_16_2
