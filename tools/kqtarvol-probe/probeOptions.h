// The probe's command line. Options may come in any order; words that are no option are the
// paths of --check.
#pragma once
#include <string>
#include <vector>

#include "lint.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

enum class tProbeMode { kHost, kExplain, kCheck, kVersion, kDumpSmbios, kHelp };

// The forms --dump-smbios writes: the firmware table call's block, or dmidecode's --dump-bin.
enum class tDumpFormat { kBlock, kDmidecode };

struct tProbeOptions {
  tProbeMode m_Mode = tProbeMode::kHost;
  bool m_Json = false;
  std::string m_SmbiosFile;  // --smbios FILE (explain only)
  std::string m_DumpFile;    // --dump-smbios FILE
  tDumpFormat m_DumpFormat = tDumpFormat::kBlock;
  std::vector<std::string> m_Paths;  // --check [PATH...]; none: the directories the registry names
  bool m_Strict = false;             // --strict (check only): warnings fail too
  std::string m_Kind;                // --kind KIND (check only); empty: each file's own kind
  std::vector<std::string> m_Ignored;  // --ignore CHECK (check only), each a known check name
  tDiagnosticFormat m_Format = tDiagnosticFormat::kGcc;
  bool m_Quiet = false;  // --quiet (check only): the problems alone
};

// False with a one-line reason when the arguments are not a valid command line.
bool parseOptions(int argc, char** argv, tProbeOptions& options, std::string& error);

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
