/*
 * Turns the command line into a tProbeOptions in two passes. The first walks the arguments from
 * left to right through one shared cursor, which options with a value advance past that value, and
 * stops at the first error. The second checks which options go together, once the mode is final,
 * so their order does not matter: "--strict --check" is as good as "--check --strict".
 */
#include "probeOptions.h"

#include <cstring>

#include "kindNames.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// The cursor and the record of which options were seen. The argument fields must stay first, since
// parseOptions initialises them by position and leaves the rest to their defaults.
struct tParser {
  int m_Argc;
  char** m_Argv;
  // Starts at 1 to skip the program name.
  int m_Next = 1;
  bool m_HaveSmbios = false;
  bool m_HaveKind = false;
  bool m_HaveStrict = false;

  bool value(const char* option, std::string& out, std::string& error) {
    // An option in its place means the value was left out.
    if (m_Next >= m_Argc || std::strncmp(m_Argv[m_Next], "--", 2) == 0) {
      error = std::string(option) + " needs a value";
      return false;
    }
    // Only a leading "--" marks an option, so a file named "--x" has to be given as "./--x".
    out = m_Argv[m_Next++];
    return true;
  }
};

const char* modeOption(tProbeMode mode) {
  switch (mode) {
    case tProbeMode::kExplain: return "--explain";
    case tProbeMode::kCheck: return "--check";
    case tProbeMode::kVersion: return "--version";
    case tProbeMode::kDumpSmbios: return "--dump-smbios";
    default: break;
  }
  return "";
}

// Repeating a mode is accepted, while two different ones are an error.
bool setMode(tProbeOptions& options, tProbeMode mode, std::string& error) {
  if (options.m_Mode == tProbeMode::kHelp) return true;  // --help wins over every mode
  if (options.m_Mode != tProbeMode::kHost && options.m_Mode != mode) {
    error = std::string(modeOption(options.m_Mode)) + " and " + modeOption(mode) + " exclude each other";
    return false;
  }
  options.m_Mode = mode;
  return true;
}

bool parseOne(tParser& parser, const char* argument, tProbeOptions& options, std::string& error) {
  if (std::strcmp(argument, "--json") == 0) {
    options.m_Json = true;
  } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
    options.m_Mode = tProbeMode::kHelp;
  } else if (std::strcmp(argument, "--explain") == 0) {
    return setMode(options, tProbeMode::kExplain, error);
  } else if (std::strcmp(argument, "--version") == 0) {
    return setMode(options, tProbeMode::kVersion, error);
  } else if (std::strcmp(argument, "--dump-smbios") == 0) {
    // The mode is set first, so after --explain the conflict is reported even when the file name
    // is missing too.
    return setMode(options, tProbeMode::kDumpSmbios, error) && parser.value(argument, options.m_DumpFile, error);
  } else if (std::strcmp(argument, "--check") == 0) {
    // The directory is optional: without one the installed directories are checked.
    if (parser.m_Next < parser.m_Argc && std::strncmp(parser.m_Argv[parser.m_Next], "--", 2) != 0) {
      options.m_Directory = parser.m_Argv[parser.m_Next++];
    }
    return setMode(options, tProbeMode::kCheck, error);
  } else if (std::strcmp(argument, "--strict") == 0) {
    parser.m_HaveStrict = true;
    options.m_Strict = true;
  } else if (std::strcmp(argument, "--smbios") == 0) {
    parser.m_HaveSmbios = true;
    return parser.value(argument, options.m_SmbiosFile, error);
  } else if (std::strcmp(argument, "--kind") == 0) {
    parser.m_HaveKind = true;
    return parser.value(argument, options.m_Kind, error);
  } else {
    error = std::string("unknown option ") + argument;
    return false;
  }
  return true;
}

// Expects error to be empty on entry, because the result is read from it at the end. Help skips
// these checks.
bool checkCombination(const tParser& parser, const tProbeOptions& options, std::string& error) {
  if (options.m_Mode == tProbeMode::kHelp) return true;
  if (parser.m_HaveSmbios && options.m_Mode != tProbeMode::kExplain) {
    error = "--smbios goes with --explain";
  } else if (parser.m_HaveSmbios && options.m_SmbiosFile.empty()) {
    // An empty argument passes value(), but would later look as if --smbios had been left out.
    error = "--smbios needs a file name";
  } else if (parser.m_HaveKind && options.m_Mode != tProbeMode::kCheck) {
    error = "--kind goes with --check";
  } else if (parser.m_HaveKind && options.m_Directory.empty()) {
    error = "--kind goes with --check DIR";
  } else if (parser.m_HaveStrict && options.m_Mode != tProbeMode::kCheck) {
    error = "--strict goes with --check";
  } else if (findKindName(options.m_Kind) == nullptr) {
    // Tested in every mode but help, so the default of m_Kind must be a known kind as well.
    error = "unknown kind " + options.m_Kind;
  }
  return error.empty();
}

}  // namespace

bool parseOptions(int argc, char** argv, tProbeOptions& options, std::string& error) {
  tParser parser{argc, argv};
  while (parser.m_Next < argc) {
    const char* argument = argv[parser.m_Next++];
    if (!parseOne(parser, argument, options, error)) return false;
  }
  return checkCombination(parser, options, error);
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
