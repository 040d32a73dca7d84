// The default report: loads kqtarvol.dll exactly as a host does (by name, functions by ordinal),
// opens the list, reads every attribute and the IDSEL map, and closes.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "jsonWriter.h"
#include "kqtarvol.h"
#include "probeModes.h"
#include "statusNames.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

template <typename T>
T resolve(HMODULE module, WORD ordinal) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

struct tHostReport {
  std::string m_Error;  // a failure of the probe itself (loading, exports)
  int32_t m_OpenCode = 0;
  uint32_t m_Count = 0;
  std::vector<std::pair<std::string, std::pair<int32_t, std::string>>> m_Strings;
  std::vector<std::pair<uint32_t, std::pair<int32_t, uint32_t>>> m_Numbers;
  int32_t m_MapCode = 0;
  std::vector<int> m_Map;
};


tHostReport collect() {
  tHostReport report;
  HMODULE module = LoadLibraryA("kqtarvol.dll");
  if (module == nullptr) {
    report.m_Error = "kqtarvol.dll could not be loaded (Windows error " + std::to_string(GetLastError()) + ")";
    return report;
  }
  auto openList = resolve<nKQTALVOREN100_openList_t>(module, 101);
  auto closeList = resolve<nKQTALVOREN100_closeList_t>(module, 102);
  auto getNthItem = resolve<nKQTALVOREN100_getNthItem_t>(module, 103);
  auto getU32 = resolve<nKQTALVOREN100_getU32Attribute_t>(module, 104);
  auto getString = resolve<nKQTALVOREN100_getStringAttribute_t>(module, 105);
  auto getMap = resolve<nKQTALVOREN100_getControllerIDSELMap_t>(module, 106);
  if (!openList || !closeList || !getNthItem || !getU32 || !getString || !getMap) {
    report.m_Error = "kqtarvol.dll lacks an export at ordinals 101 to 106";
    FreeLibrary(module);
    return report;
  }
  kqtarvol_handle list = nullptr;
  report.m_OpenCode = openList(&report.m_Count, &list);
  if (report.m_OpenCode == 0 && report.m_Count > 0) {
    kqtarvol_handle item = nullptr;
    const int32_t itemCode = getNthItem(list, 0, &item);
    if (itemCode != 0) report.m_OpenCode = itemCode;
    const std::pair<uint32_t, const char*> strings[] = {
        {KQTARVOL_ATTR_VENDOR, "vendor"}, {KQTARVOL_ATTR_MODEL, "model"}, {KQTARVOL_ATTR_SLOT_PATH, "slot path"}};
    for (const auto& s : strings) {
      const char* text = nullptr;
      const int32_t code = getString(item, s.first, &text);
      report.m_Strings.push_back({s.second, {code, code == 0 && text ? text : ""}});
    }
    for (uint32_t id : {KQTARVOL_ATTR_U32_0, KQTARVOL_ATTR_U32_10000, KQTARVOL_ATTR_BRIDGE}) {
      uint32_t value = 0;
      const int32_t code = getU32(item, id, &value);
      report.m_Numbers.push_back({id, {code, value}});
    }
    const uint8_t* map = nullptr;
    report.m_MapCode = getMap(list, &map);
    if (report.m_MapCode == 0) report.m_Map.assign(map, map + 32);
    closeList(list);
  }
  FreeLibrary(module);
  return report;
}

std::string hex5(uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%05lX", static_cast<unsigned long>(id));
  return text;
}

void printText(const tHostReport& r) {
  if (!r.m_Error.empty()) {
    std::printf("error: %s\n", r.m_Error.c_str());
    return;
  }
  if (r.m_OpenCode != 0) {
    std::printf("openList failed: %s\n", describeStatus(r.m_OpenCode).c_str());
    return;
  }
  std::printf("items: %lu\n", static_cast<unsigned long>(r.m_Count));
  if (r.m_Count == 0) {
    std::printf("no supported controller was found\n");
    return;
  }
  for (const auto& s : r.m_Strings) {
    if (s.second.first == 0) std::printf("%s: %s\n", s.first.c_str(), s.second.second.c_str());
    else std::printf("%s: error %s\n", s.first.c_str(), describeStatus(s.second.first).c_str());
  }
  for (const auto& n : r.m_Numbers) {
    if (n.second.first == 0) {
      std::printf("u32 %s: %lu (0x%08lX)\n", hex5(n.first).c_str(), static_cast<unsigned long>(n.second.second),
                  static_cast<unsigned long>(n.second.second));
    } else {
      std::printf("u32 %s: error %s\n", hex5(n.first).c_str(), describeStatus(n.second.first).c_str());
    }
  }
  if (r.m_MapCode == 0) {
    std::printf("IDSEL map:");
    for (int v : r.m_Map) std::printf(" %02X", v);
    std::printf("\n");
  }
}

std::string statusJson(int32_t code) {
  const tStatusName* name = findStatusName(code);
  return tJsonObject().add("code", static_cast<int64_t>(code)).add("name", name ? name->m_Name : "unknown").text();
}

void printJson(const tHostReport& r) {
  tJsonObject out;
  out.add("mode", "host");
  if (!r.m_Error.empty()) {
    out.add("error", r.m_Error);
  } else {
    out.raw("openList", statusJson(r.m_OpenCode));
    out.add("items", static_cast<int64_t>(r.m_Count));
    if (r.m_OpenCode == 0 && r.m_Count > 0) {
      tJsonObject strings;
      for (const auto& s : r.m_Strings) {
        if (s.second.first == 0) strings.add(s.first, s.second.second);
        else strings.raw(s.first, tJsonObject().raw("error", statusJson(s.second.first)).text());
      }
      out.raw("strings", strings.text());
      tJsonObject numbers;
      for (const auto& n : r.m_Numbers) {
        if (n.second.first == 0) numbers.add(hex5(n.first), static_cast<int64_t>(n.second.second));
        else numbers.raw(hex5(n.first), tJsonObject().raw("error", statusJson(n.second.first)).text());
      }
      out.raw("u32", numbers.text());
      std::vector<std::string> map;
      for (int v : r.m_Map) map.push_back(std::to_string(v));
      out.raw("idselMap", jsonArray(map));
    }
  }
  std::printf("%s\n", out.text().c_str());
}

}  // namespace

int runHostMode(bool json) {
  const tHostReport report = collect();
  if (json) printJson(report);
  else printText(report);
  if (!report.m_Error.empty() || report.m_OpenCode != 0) return kExitError;
  return report.m_Count > 0 ? kExitFound : kExitNotFound;
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
