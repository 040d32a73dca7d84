// The explain mode: the library's discovery run step by step with its own components, each step
// reporting what it saw. The verdicts come from the library's discovery functions; the probe
// only reads around them to show why.
#pragma once
#include <cstdint>
#include <string>

#include "err/kqException.h"
#include "report.h"
#include "smbiosFile.h"
#include "source/tControllerList.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

// How a discovery ended, as the host would see it.
struct tOutcome {
  enum class tResult { kFound, kNone, kError };
  tResult m_Result = tResult::kError;
  std::string m_Via;  // the step that found the controller: "driver" or "smbios"
  tControllerList m_Item;
  std::string m_Reason;  // why none was found, or what failed
  int32_t m_Code = 0;    // what openList returns: 0, or the error
  std::string m_Details;  // the JSON details of the error, when there are any
  std::string m_Driver;   // the driver library whose result the code is, "" for the library's own
};

// The outcome of a discovery step that raised: featureUnsupported means no controller.
tOutcome outcomeOf(const kqerr::Exception& error, const std::string& reason);
// The one-line form of an outcome, and its members.
std::string outcomeSummary(const tOutcome& outcome);
void addOutcome(tReport& report, const tOutcome& outcome);

// Discovery through the controller driver; true when no session opened, so that SMBIOS
// discovery decides. Otherwise outcome holds the end of the discovery.
bool explainDriverStep(tReport& step, tOutcome& outcome);

// SMBIOS discovery from the machine's firmware, or from file when given; outcome receives the
// step's own end.
void explainSmbiosStep(tReport& step, const tSmbiosFile* file, tOutcome& outcome);

// What the SMBIOS step read, for the reasons and the description step.
struct tSmbiosText {
  bool m_Read = false;
  std::string m_Text;
  int32_t m_Code = 0;  // when not read
};

// The controller descriptions, the candidates in key order and the verdict of SMBIOS discovery.
void explainDescriptionStep(tReport& step, const tSmbiosText& manufacturer, const tSmbiosText& product,
                            tOutcome& outcome);

int runExplainMode(bool json, const std::string& smbiosFile);

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
