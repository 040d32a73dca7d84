#include "probeOptions.h"

#include <cstring>

#include "kindNames.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

// The options, for "did you mean".
const std::vector<std::string> kOptions = {
    "--json",   "--help",  "--explain", "--version", "--dump-smbios", "--dump-smbios-format", "--check", "--strict",
    "--smbios", "--kind",  "--ignore",  "--format",  "--quiet"};

struct tParser {
  int m_Argc = 0;
  char** m_Argv = nullptr;
  int m_Next = 1;
  std::vector<std::string> m_Given;  // the options given, for the combination checks
  std::string m_Inline;              // the value after "=" of the option being parsed
  bool m_HasInline = false;
  bool m_InlineUsed = false;

  bool given(const char* option) const {
    for (const std::string& name : m_Given) {
      if (name == option) return true;
    }
    return false;
  }

  bool value(const std::string& option, std::string& out, std::string& error) {
    if (m_HasInline) {
      m_InlineUsed = true;
      out = m_Inline;
      return true;
    }
    // An option in its place means the value was left out.
    if (m_Next >= m_Argc || std::strncmp(m_Argv[m_Next], "--", 2) == 0) {
      error = option + " needs a value";
      return false;
    }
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

std::string list(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : ", ") + names[i];
  return text;
}

// "unknown WHAT name; did you mean x?" or, with nothing close, the names there are.
std::string unknownName(const std::string& what, const std::string& name, const std::vector<std::string>& known,
                        bool listAll) {
  std::string error = "unknown " + what + " " + name;
  if (const std::string* close = closestName(name, known)) return error + "; did you mean " + *close + "?";
  return listAll ? error + " (" + what + "s: " + list(known) + ")" : error;
}

bool parseOne(tParser& parser, const std::string& option, tProbeOptions& options, std::string& error) {
  std::string value;
  if (option == "--json") {
    options.m_Json = true;
  } else if (option == "--help" || option == "-h") {
    options.m_Mode = tProbeMode::kHelp;
  } else if (option == "--explain") {
    return setMode(options, tProbeMode::kExplain, error);
  } else if (option == "--version") {
    return setMode(options, tProbeMode::kVersion, error);
  } else if (option == "--dump-smbios") {
    return setMode(options, tProbeMode::kDumpSmbios, error) && parser.value(option, options.m_DumpFile, error);
  } else if (option == "--dump-smbios-format") {
    if (!parser.value(option, value, error)) return false;
    if (value == "block") options.m_DumpFormat = tDumpFormat::kBlock;
    else if (value == "dmidecode") options.m_DumpFormat = tDumpFormat::kDmidecode;
    else error = unknownName("dump format", value, {"block", "dmidecode"}, true);
  } else if (option == "--check") {
    return setMode(options, tProbeMode::kCheck, error);
  } else if (option == "--strict") {
    options.m_Strict = true;
  } else if (option == "--quiet") {
    options.m_Quiet = true;
  } else if (option == "--smbios") {
    return parser.value(option, options.m_SmbiosFile, error);
  } else if (option == "--kind") {
    if (!parser.value(option, options.m_Kind, error)) return false;
    if (findKindName(options.m_Kind) == nullptr) error = unknownName("kind", options.m_Kind, kindNames(), true);
  } else if (option == "--ignore") {
    if (!parser.value(option, value, error)) return false;
    if (findCheck(value) == nullptr) {
      error = unknownName("check", value, checkNames(), false) + " (kqtarvol-probe --help lists the checks)";
    }
    options.m_Ignored.push_back(value);
  } else if (option == "--format") {
    if (!parser.value(option, value, error)) return false;
    if (value == "gcc") options.m_Format = tDiagnosticFormat::kGcc;
    else if (value == "msvc") options.m_Format = tDiagnosticFormat::kMsvc;
    else error = unknownName("format", value, {"gcc", "msvc"}, true);
  } else {
    error = unknownName("option", option, kOptions, false);
  }
  return error.empty();
}

// The options that belong to one mode, each with it.
bool checkCombination(const tParser& parser, const tProbeOptions& options, std::string& error) {
  if (options.m_Mode == tProbeMode::kHelp) return true;
  static const struct {
    const char* option;
    tProbeMode mode;
  } kBelong[] = {
      {"--smbios", tProbeMode::kExplain},       {"--dump-smbios-format", tProbeMode::kDumpSmbios},
      {"--kind", tProbeMode::kCheck},           {"--strict", tProbeMode::kCheck},
      {"--ignore", tProbeMode::kCheck},         {"--format", tProbeMode::kCheck},
      {"--quiet", tProbeMode::kCheck},
  };
  for (const auto& belong : kBelong) {
    if (parser.given(belong.option) && options.m_Mode != belong.mode) {
      error = std::string(belong.option) + " goes with " + modeOption(belong.mode);
      return false;
    }
  }
  if (!options.m_Paths.empty() && options.m_Mode != tProbeMode::kCheck) {
    error = "unexpected argument `" + options.m_Paths.front() + "` (only --check takes paths)";
  } else if (parser.given("--smbios") && options.m_SmbiosFile.empty()) {
    error = "--smbios needs a file name";
  } else if (parser.given("--kind") && options.m_Paths.empty()) {
    error = "--kind goes with --check DIR";
  }
  return error.empty();
}

}  // namespace

bool parseOptions(int argc, char** argv, tProbeOptions& options, std::string& error) {
  tParser parser;
  parser.m_Argc = argc;
  parser.m_Argv = argv;
  bool pathsOnly = false;  // after "--" every word is a path
  while (parser.m_Next < argc) {
    const std::string argument = argv[parser.m_Next++];
    if (pathsOnly || argument.empty() || argument[0] != '-' || argument == "-") {
      options.m_Paths.push_back(argument);
      continue;
    }
    if (argument == "--") {
      pathsOnly = true;
      continue;
    }
    // "--name=value" for the options that take a value.
    std::string option = argument;
    const size_t equals = argument.find('=');
    parser.m_InlineUsed = false;
    parser.m_HasInline = equals != std::string::npos && argument.compare(0, 2, "--") == 0;
    if (parser.m_HasInline) {
      option = argument.substr(0, equals);
      parser.m_Inline = argument.substr(equals + 1);
    }
    parser.m_Given.push_back(option);
    if (!parseOne(parser, option, options, error)) return false;
    if (parser.m_HasInline && !parser.m_InlineUsed) {
      error = option + " takes no value";
      return false;
    }
  }
  return checkCombination(parser, options, error);
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
