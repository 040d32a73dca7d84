// Statuses in the probe's reports: the code with its name and meaning, the site that a status
// record names, and the JSON details that an exception carries.
#pragma once
#include <cstdint>
#include <string>

#include "err/tStatus.h"
#include "report.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

// A code: {"code", "name", "meaning", "source"}, with JSON details when given; the text form
// "-52002 KQTARVOL_ERR_FEATURE_UNSUPPORTED (not supported)", without the details (and without
// the sites of statuses), which are for developers. The source is the library whose code it is:
// kqtarvol.dll's own.
tReport& addCode(tReport& report, const std::string& key, int32_t code, const std::string& label = "",
                 const std::string& details = "");
// A status record: code, name, meaning and its site (component, file, line) when it has one.
tReport& addStatus(tReport& report, const std::string& key, const tStatus& status, const std::string& label = "");

// A code that a driver library returned and the library passes on unchanged: no name of ours
// ("name": null), "source" the driver and "meaning" what the driver refused, in plain words; the
// text form "-26925, result of kqcntdrv.dll: the driver opened no session".
tReport& addDriverCode(tReport& report, const std::string& key, int32_t code, const std::string& driver,
                       const std::string& reason, const std::string& label = "", const std::string& details = "");

// The library whose result a code is when it is no code of kqtarvol.dll's list, else "".
// fallbackDriver names the driver that the call reached.
std::string driverOf(int32_t code, const std::string& fallbackDriver);

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
