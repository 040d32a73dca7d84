// The default report: loads kqtarvol.dll exactly as a host does (by name, functions by ordinal),
// opens the list, reads every attribute and the IDSEL map, and closes.
#include <cstdio>
#include <string>
#include <vector>

#include "jsonWriter.h"
#include "kqtarvol.h"
#include "libraryReport.h"
#include "platform/probePlatform.h"
#include "probeModes.h"
#include "statusNames.h"
#include "statusReport.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// The cast is unchecked: T must be the exact signature of the export at that ordinal, since an
// ordinal carries no name or type to compare. A null address stays null, which is what collect
// tests for.
template <typename T>
T resolve(void* module, uint16_t ordinal) {
  return reinterpret_cast<T>(nProbePlatform::libraryOrdinal(module, ordinal));
}

// Holds copies only, so it can still be printed after collect has closed the list and freed the
// DLL. Each row of m_Strings and m_Numbers is a key with a pair of result code and value; the
// value counts only when the code is 0.
struct tHostReport {
  std::string m_Error;  // a failure of the probe itself (loading, exports)
  std::string m_Path;   // of the kqtarvol.dll loaded
  int32_t m_OpenCode = 0;
  uint32_t m_Count = 0;
  std::vector<std::pair<std::string, std::pair<int32_t, std::string>>> m_Strings;
  std::vector<std::pair<uint32_t, std::pair<int32_t, uint32_t>>> m_Numbers;
  int32_t m_MapCode = 0;
  std::vector<int> m_Map;
};


// Runs the whole sequence of a host: load, resolve, open, read, close, free. It prints nothing and
// leaves the outcome to the report, so that the text and JSON forms show the same run.
tHostReport collect() {
  tHostReport report;
  uint32_t loadError = 0;
  void* module = nProbePlatform::loadLibraryByName("kqtarvol.dll", loadError);
  if (module == nullptr) {
    report.m_Error = "kqtarvol.dll could not be loaded (Windows error " + std::to_string(loadError) + ")";
    return report;
  }
  // The path is asked for while the module is loaded; printJson reads the version from that file
  // later, when the handle is gone.
  report.m_Path = nProbePlatform::modulePath(module);
  auto openList = resolve<nKQTALVOREN100_openList_t>(module, 101);
  auto closeList = resolve<nKQTALVOREN100_closeList_t>(module, 102);
  auto getNthItem = resolve<nKQTALVOREN100_getNthItem_t>(module, 103);
  auto getU32 = resolve<nKQTALVOREN100_getU32Attribute_t>(module, 104);
  auto getString = resolve<nKQTALVOREN100_getStringAttribute_t>(module, 105);
  auto getMap = resolve<nKQTALVOREN100_getControllerIDSELMap_t>(module, 106);
  // All six exports are checked before the first call, so a DLL lacking one is freed again without
  // a list having been opened.
  if (!openList || !closeList || !getNthItem || !getU32 || !getString || !getMap) {
    report.m_Error = "kqtarvol.dll lacks an export at ordinals 101 to 106";
    nProbePlatform::freeLibrary(module);
    return report;
  }
  kqtarvol_handle list = nullptr;
  report.m_OpenCode = openList(&report.m_Count, &list);
  if (report.m_OpenCode == 0 && report.m_Count > 0) {
    kqtarvol_handle item = nullptr;
    const int32_t itemCode = getNthItem(list, 0, &item);
    if (itemCode != 0) report.m_OpenCode = itemCode;
    const std::pair<uint32_t, const char*> strings[] = {
        {KQTARVOL_ATTR_VENDOR, "vendor"}, {KQTARVOL_ATTR_MODEL, "model"}, {KQTARVOL_ATTR_SLOT_PATH, "slotPath"}};
    for (const auto& s : strings) {
      const char* text = nullptr;
      const int32_t code = getString(item, s.first, &text);
      // The text is copied into the row here, while the list is still open. A null text with code
      // 0 is stored as an empty string, because a std::string must not be built from null.
      report.m_Strings.push_back({s.second, {code, code == 0 && text ? text : ""}});
    }
    // Each attribute keeps its own code, so one that fails does not hide the others.
    for (uint32_t id : {KQTARVOL_ATTR_U32_0, KQTARVOL_ATTR_U32_10000, KQTARVOL_ATTR_BRIDGE}) {
      uint32_t value = 0;
      const int32_t code = getU32(item, id, &value);
      report.m_Numbers.push_back({id, {code, value}});
    }
    const uint8_t* map = nullptr;
    report.m_MapCode = getMap(list, &map);
    // getMap hands out a pointer without a length, and 32 entries are read from it. They are
    // copied before closeList, and widened from bytes to int so that they print as numbers and not
    // as characters.
    if (report.m_MapCode == 0) report.m_Map.assign(map, map + 32);
    closeList(list);
  }
  // From here on the six function pointers and any pointer into the DLL are dead; the report holds
  // none of them.
  nProbePlatform::freeLibrary(module);
  return report;
}

// The driver whose result a code of openList or of an attribute is, when it is none of ours:
// the bridge attribute reads through kqpcibrd.dll, everything else through kqcntdrv.dll.
std::string driverFor(int32_t code, uint32_t attribute = 0) {
  return driverOf(code, attribute == KQTARVOL_ATTR_BRIDGE ? "kqpcibrd.dll" : "kqcntdrv.dll");
}

// An empty driver name marks a code of the library itself, which describeStatus can put into
// words. Any other code is shown as its bare number with the driver it came from.
std::string describeCode(int32_t code, uint32_t attribute = 0) {
  const std::string driver = driverFor(code, attribute);
  if (driver.empty()) return describeStatus(code);
  return std::to_string(code) + ", result of " + driver + " (not a code of kqtarvol.dll: passed on unchanged)";
}

// May return a pointer into key itself, so key must outlive the use of the result; the callers
// pass strings stored in the report.
const char* textName(const std::string& key) { return key == "slotPath" ? "slot path" : key.c_str(); }

// Pads to at least five digits: 0 gives "0x00000" and 65536 gives "0x10000". The largest id takes
// eight digits, ten characters in all, which fits the buffer. The JSON report uses the same text
// as member key.
std::string hex5(uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%05lX", static_cast<unsigned long>(id));
  return text;
}

const char kExplainHint[] = "kqtarvol-probe --explain shows each step of the discovery and why it ended so";

void printText(const tHostReport& r) {
  if (!r.m_Error.empty()) {
    std::printf("error: %s\n", r.m_Error.c_str());
    return;
  }
  if (r.m_OpenCode != 0) {
    std::printf("openList failed: %s\n", describeCode(r.m_OpenCode).c_str());
    std::printf("hint: %s\n", kExplainHint);
    return;
  }
  std::printf("openList: %s\n", describeCode(r.m_OpenCode).c_str());
  std::printf("items: %lu\n", static_cast<unsigned long>(r.m_Count));
  if (r.m_Count == 0) {
    std::printf("no supported controller was found\n");
    std::printf("hint: %s\n", kExplainHint);
    return;
  }
  for (const auto& s : r.m_Strings) {
    if (s.second.first == 0) std::printf("%s: %s\n", textName(s.first), exactForm(s.second.second).c_str());
    else std::printf("%s: error %s\n", textName(s.first), describeCode(s.second.first).c_str());
  }
  for (const auto& n : r.m_Numbers) {
    if (n.second.first == 0) {
      std::printf("u32 %s: %lu (0x%08lX)\n", hex5(n.first).c_str(), static_cast<unsigned long>(n.second.second),
                  static_cast<unsigned long>(n.second.second));
    } else {
      std::printf("u32 %s: error %s\n", hex5(n.first).c_str(), describeCode(n.second.first, n.first).c_str());
    }
  }
  if (r.m_MapCode == 0) {
    std::printf("IDSEL map:");
    for (int v : r.m_Map) std::printf(" %02X", v);
    std::printf("\n");
  }
}

// The JSON of a code with the members every mode gives a status.
void addHostCode(tReport& report, const std::string& key, int32_t code, uint32_t attribute = 0) {
  const std::string driver = driverFor(code, attribute);
  if (driver.empty()) addCode(report, key, code);
  else addDriverCode(report, key, code, driver, "not a code of kqtarvol.dll: passed on unchanged");
}

void printJson(const tHostReport& r, int exitCode) {
  tReport out;
  out.text("mode", "host");
  if (!r.m_Error.empty()) {
    out.text("error", r.m_Error);
  } else {
    addLibraryFile(out.object("library"), r.m_Path);
    addHostCode(out, "openList", r.m_OpenCode);
    out.number("items", static_cast<int64_t>(r.m_Count));
    if (r.m_OpenCode != 0 || r.m_Count == 0) out.text("hint", kExplainHint);
    if (r.m_OpenCode == 0 && r.m_Count > 0) {
      tReport& strings = out.object("strings");
      for (const auto& s : r.m_Strings) {
        if (s.second.first == 0) strings.exact(s.first, s.second.second);
        else addHostCode(strings.object(s.first), "error", s.second.first);
      }
      tReport& numbers = out.object("u32");
      for (const auto& n : r.m_Numbers) {
        if (n.second.first == 0) numbers.number(hex5(n.first), static_cast<int64_t>(n.second.second));
        else addHostCode(numbers.object(hex5(n.first)), "error", n.second.first, n.first);
      }
      std::vector<std::string> map;
      for (int v : r.m_Map) map.push_back(std::to_string(v));
      out.json("idselMap", jsonArray(map));
    }
  }
  out.number("exitCode", exitCode);
  std::printf("%s\n", out.toJson().c_str());
}

}  // namespace

int runHostMode(bool json) {
  const tHostReport report = collect();
  // The count decides only when neither the probe nor the library reported an error: code 0 with
  // no items gives kExitNotFound, code 0 with one item kExitFound.
  const int exitCode = !report.m_Error.empty() || report.m_OpenCode != 0 ? kExitError
                       : report.m_Count > 0                              ? kExitFound
                                                                         : kExitNotFound;
  if (json) printJson(report, exitCode);
  else printText(report);
  return exitCode;
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
