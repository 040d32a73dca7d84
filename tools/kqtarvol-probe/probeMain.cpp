// The probe's entry: one mode per run, chosen by the options.
#include <cstdio>
#include <cstring>
#include <string>

#include "jsonWriter.h"
#include "kindNames.h"
#include "probeModes.h"
#include "probeOptions.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

const char kUsageHead[] =
    "usage: kqtarvol-probe [--json]\n"
    "       kqtarvol-probe --explain [--smbios FILE] [--json]\n"
    "       kqtarvol-probe --check [DIR [--kind KIND]] [--strict] [--json]\n"
    "\n"
    "Default: loads kqtarvol.dll as a host does (by name, functions by ordinal), opens the\n"
    "controller list and prints the item count, vendor, model, slot path, the U32 attributes 0,\n"
    "0x10000 and 0x10001, and the IDSEL map, then closes the list.\n"
    "\n"
    "--explain     runs the library's discovery step by step with its own components and shows\n"
    "              what each step saw: the controller driver (loaded? session? its answers), then,\n"
    "              when no session opens, SMBIOS (version, Manufacturer, Product Name), the install\n"
    "              path and controllers directory, every description file with its load status or\n"
    "              its keys, the descriptions in the order discovery tries them and which one\n"
    "              matched by which key, or why none did. Reads the same registry values, files\n"
    "              and firmware table as the DLL; does not load kqtarvol.dll.\n"
    "--smbios FILE takes the SMBIOS table from FILE instead of this machine: the raw block of the\n"
    "              firmware table call (8-byte header, then the table) or a table dump (entry point\n"
    "              at offset 0, table at 0x20). The SMBIOS step is then shown even where the driver\n"
    "              step decided, marked as not reached by the library; the exit code follows the\n"
    "              library's own outcome.\n"
    "--check [DIR] lints description files: every problem of every file as\n"
    "              FILE:LINE: error|warning: message (missing keys, values not allowed, slot\n"
    "              paths that do not parse or read back differently, unknown keys and sections,\n"
    "              lines the INI reader skips, keys given twice, encodings, two files with one\n"
    "              vendor and model, SMBIOS keys that match another description's product), then\n"
    "              each file with its status, slot path and SMBIOS keys. DIR is checked as KIND;\n"
    "              without DIR, every directory the registry names, each file as its own kind.\n"
    "--strict      with --check: warnings fail too\n"
    "--kind KIND   the kind of description for --check (default controller):\n";

const char kUsageTail[] =
    "--json        prints the report as one JSON object\n"
    "--help        prints this text\n"
    "\n"
    "Exit codes: 0 a controller was found (--check: no errors), 1 none was found (--check: an\n"
    "error, a warning with --strict, or no file), 2 an error (its code and name are printed).\n";

std::string usageText() { return kUsageHead + kindHelpLines() + kUsageTail; }

int usageError(const std::string& error, bool json) {
  if (json) {
    std::printf("%s\n", tJsonObject().add("mode", "usage").add("error", error).add("exitCode", int64_t(kExitError)).text().c_str());
  }
  std::fprintf(stderr, "kqtarvol-probe: %s\n\n%s", error.c_str(), usageText().c_str());
  return kExitError;
}

bool wantsJson(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) return true;
  }
  return false;
}

}  // namespace

int probeMain(int argc, char** argv) {
  tProbeOptions options;
  std::string error;
  if (!parseOptions(argc, argv, options, error)) return usageError(error, wantsJson(argc, argv));
  switch (options.m_Mode) {
    case tProbeMode::kHelp:
      std::fputs(usageText().c_str(), stdout);
      return 0;
    case tProbeMode::kExplain:
      return runExplainMode(options.m_Json, options.m_SmbiosFile);
    case tProbeMode::kCheck:
      return runCheckMode(options.m_Json, options.m_Directory, options.m_Kind, options.m_Strict);
    case tProbeMode::kHost:
      break;
  }
  return runHostMode(options.m_Json);
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
