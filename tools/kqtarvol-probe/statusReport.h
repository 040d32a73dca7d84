// Statuses in the probe's reports: the code with its name and meaning, the site that a status
// record names, and the JSON details that an exception carries.
#pragma once
#include <cstdint>
#include <string>

#include "err/kqException.h"
#include "err/tStatus.h"
#include "report.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

// A code: {"code", "name", "meaning"}, with JSON details when given; the text form
// "-52002 KQTARVOL_ERR_FEATURE_UNSUPPORTED (not supported)".
tReport& addCode(tReport& report, const std::string& key, int32_t code, const std::string& label = "",
                 const std::string& details = "");
// A status record: code, name, meaning and its site (component, file, line) when it has one.
tReport& addStatus(tReport& report, const std::string& key, const tStatus& status, const std::string& label = "");
// A detail status (what an exception carries): code, name, meaning and the JSON details.
tReport& addStatus(tReport& report, const std::string& key, const tJsonStatus& status, const std::string& label = "");

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
