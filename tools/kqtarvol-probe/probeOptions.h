// The probe's command line.
#pragma once
#include <string>

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

enum class tProbeMode { kHost, kExplain, kCheck, kVersion, kDumpSmbios, kHelp };

struct tProbeOptions {
  tProbeMode m_Mode = tProbeMode::kHost;
  bool m_Json = false;
  std::string m_SmbiosFile;  // --smbios FILE (explain only)
  std::string m_DumpFile;    // --dump-smbios FILE
  std::string m_Directory;   // --check [DIR]; empty: the directories the registry names
  bool m_Strict = false;     // --strict (check only): warnings fail too
  std::string m_Kind = "controller";  // --kind KIND (check only)
};

// False with a one-line reason when the arguments are not a valid command line.
bool parseOptions(int argc, char** argv, tProbeOptions& options, std::string& error);

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
