#include "statusReport.h"

#include "statusNames.h"

#include "pxidrivertools/inifile/cIniFile.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// code, name and meaning; returns the object for the caller's further members.
tReport& codeObject(tReport& report, const std::string& key, int32_t code, const std::string& label,
                    const std::string& summary) {
  const tStatusName* name = findStatusName(code);
  tReport& object = report.object(key, label, summary);
  object.number("code", code);
  // An unknown code still gets both keys, as JSON null, so programs find the same members for
  // every code.
  if (name) object.text("name", name->m_Name).text("meaning", name->m_Meaning);
  else object.null("name", "none").null("meaning", "none");
  object.text("source", "kqtarvol.dll");
  return object;
}

}  // namespace

tReport& addCode(tReport& report, const std::string& key, int32_t code, const std::string& label,
                 const std::string& details) {
  // The text form says what failed in words; the details, for developers, are in JSON only.
  tReport& object = codeObject(report, key, code, label, describeStatus(code));
  if (!details.empty()) object.json("details", details);
  return report;
}

tReport& addStatus(tReport& report, const std::string& key, const tStatus& status, const std::string& label) {
  const bool hasSite = status.getFile()[0] != '\0';
  // The site (a source file of the library) means nothing to a user: JSON only.
  std::string summary = describeStatus(status.getCode());
  // A file refused for its size says how large it is.
  uint64_t size = 0;
  uint64_t limit = 0;
  const bool oversized = nKqPxiDriverTools_1_0::GetOversizedFileDetails(status, &size, &limit);
  if (oversized) {
    summary += ", file of " + std::to_string(size) + " bytes, larger than the limit of " + std::to_string(limit);
  }
  tReport& object = codeObject(report, key, status.getCode(), label, summary);
  if (hasSite) {
    object.object("site")
        .text("component", status.getComponent())
        .text("file", status.getFile())
        .number("line", status.getLine());
  }
  if (oversized) {
    object.object("details").number("size", int64_t(size)).number("limit", int64_t(limit));
  }
  return report;
}

tReport& addDriverCode(tReport& report, const std::string& key, int32_t code, const std::string& driver,
                       const std::string& reason, const std::string& label, const std::string& details) {
  const std::string summary = std::to_string(code) + ", result of " + driver + ": " + reason;
  tReport& object = report.object(key, label, summary);
  object.number("code", code).null("name", "none").text("meaning", reason).text("source", driver);
  if (!details.empty()) object.json("details", details);
  return report;
}

std::string driverOf(int32_t code, const std::string& fallbackDriver) {
  // Only a negative code missing from the status table is put down to the driver. Zero, positive
  // and listed codes give an empty string.
  return code < 0 && findStatusName(code) == nullptr ? fallbackDriver : "";
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
