// The probe's entry: one mode per run, chosen by the options.
#include <cstdio>
#include <cstring>
#include <string>

#include "jsonWriter.h"
#include "kindNames.h"
#include "lint.h"
#include "probeModes.h"
#include "probeOptions.h"

namespace nKqTalvoren_16_2 {
namespace nKqProbe {

namespace {

const char kUsageHead[] =
    "usage: kqtarvol-probe [--json]\n"
    "       kqtarvol-probe --explain [--smbios FILE] [--json]\n"
    "       kqtarvol-probe --dump-smbios FILE [--dump-smbios-format=block|dmidecode] [--json]\n"
    "       kqtarvol-probe --check [PATH...] [--kind KIND] [--strict] [--ignore CHECK]... [--format=gcc|msvc]\n"
    "                      [--quiet] [--json]\n"
    "       kqtarvol-probe --version [--json]\n"
    "Options may come in any order.\n"
    "\n"
    "Default: loads kqtarvol.dll as a host does (by name, functions by ordinal), opens the\n"
    "controller list and prints what openList returned (code and name), the item count, vendor,\n"
    "model, slot path, the U32 attributes 0, 0x10000 and 0x10001, and the IDSEL map, then closes\n"
    "the list.\n"
    "\n"
    "--explain     runs the library's discovery once in this process and prints the library's own\n"
    "              report of it: one line per step in the words KQTARVOL_TRACE writes inside a host\n"
    "              (the driver library loaded, or each place it was looked for; the session; the\n"
    "              driver's answers; the SMBIOS Manufacturer and Product Name, or that the table\n"
    "              has none; the controllers directory, its listing and each description file\n"
    "              loaded or skipped; each description tried, in key order up to the first that\n"
    "              matches, with the key that matched or why it did not; the outcome). Then the\n"
    "              outcome in one line with its root cause, a pointer to --check when the\n"
    "              descriptions found nothing or a file was skipped, and what only the probe adds:\n"
    "              which kqtarvol.dll a host loads here (path, file version, whether it is the\n"
    "              probe's version), the files and versions of the controller and PCI bridge drivers\n"
    "              (a simulator named as such), and, where descriptions were looked for, the\n"
    "              registry value \"Path\" (key, view, type and what is wrong with it). Texts in a\n"
    "              step are in double quotes, with control bytes, '\"' and '%' as %XX; the text form\n"
    "              leaves out a step's details (where in the library a failure was raised). --json\n"
    "              gives each step as {step, line, fields} with the whole line and adds every detail;\n"
    "              a text that is no UTF-8 has its escaped bytes beside it as \"<key>Bytes\".\n"
    "--smbios FILE takes the SMBIOS table from FILE instead of this machine. The form is recognised\n"
    "              by its contents: the block --dump-smbios writes (the firmware table call's, 8-byte\n"
    "              header, then the table), a dmidecode --dump-bin file, a Linux machine's\n"
    "              /sys/firmware/dmi/tables/smbios_entry_point and DMI concatenated, or the DMI file\n"
    "              alone (which has no SMBIOS version). The file's form and SMBIOS version are shown;\n"
    "              where the driver step decided, SMBIOS discovery is also run on its own over the\n"
    "              file and shown apart, marked as not reached by the library; the exit code follows\n"
    "              the library's own outcome.\n"
    "--dump-smbios FILE writes this machine's SMBIOS table to FILE, for sending to support; --smbios\n"
    "              FILE replays it elsewhere. The table holds the machine's serial numbers and\n"
    "              UUIDs. --dump-smbios-format=block (the default) writes it as the firmware table\n"
    "              call returns it; =dmidecode as dmidecode --dump-bin does, which\n"
    "              dmidecode --from-dump FILE reads.\n"
    "--check [PATH...] lints description files: every problem of every file as\n"
    "              FILE:LINE: error|warning: message [check] (missing keys, values not allowed,\n"
    "              slot paths that do not parse or read back differently, unknown keys and\n"
    "              sections, lines the INI reader skips, keys given twice, encodings, two files\n"
    "              with one vendor and model, SMBIOS keys that match another description's\n"
    "              product, files the database never reads because of their names), then each\n"
    "              file with its status, slot path and SMBIOS keys. Each PATH is a directory or a\n"
    "              description file. A file's kind comes from its directory's name (Controllers,\n"
    "              PXIe System Modules, PXIe Chassis) or, elsewhere, from its sections ([Controller],\n"
    "              [ModuleParams] with its ModuleStyle, [Chassis]); --kind forces one. Without a\n"
    "              PATH, every directory the registry names, each file as its own kind.\n"
    "--strict      with --check: warnings fail too\n"
    "--ignore CHECK with --check: drops the check's diagnostics (repeatable; the checks below)\n"
    "--format=msvc with --check: FILE(LINE): error KQnnnn: message [check], the form Visual Studio\n"
    "              and MSBuild put in their error list (--format=gcc: the default form)\n"
    "--quiet       with --check: prints the problems only\n"
    "--kind KIND   with --check: the kind of every file given:\n";

const char kUsageTail[] =
    "--version     prints the probe's version and that of the kqtarvol.dll a host loads here\n"
    "--json        prints the report as one JSON object\n"
    "--help        prints this text (with --json: as the member \"text\" of a JSON object)\n"
    "\n"
    "Exit codes: 0 a controller was found (--check: no errors), 1 none was found (--check: an\n"
    "error, a warning with --strict, or no file), 2 an error (its code and name are printed).\n"
    "--version and --dump-smbios: 0 done, 2 an error.\n"
    "\n"
    "The checks of --check (number for --format=msvc, name for --ignore):\n";

std::string usageText() { return kUsageHead + kindHelpLines() + kUsageTail + checkHelpLines(); }

// One line with the hint, or in JSON the error alone.
int usageError(const std::string& error, bool json) {
  // With --json the error goes to standard output as an object, so a caller that parses the output
  // still gets one; as plain text it goes to standard error. Both forms return the same exit code.
  if (json) {
    // The temporary object and its text live until the end of the full expression, so the pointer
    // from c_str() is valid while printf runs.
    std::printf("%s\n", tJsonObject().add("mode", "usage").add("error", error).add("exitCode", int64_t(kExitError)).text().c_str());
  } else {
    std::fprintf(stderr, "kqtarvol-probe: %s (kqtarvol-probe --help shows the options)\n", error.c_str());
  }
  return kExitError;
}

// Looks for --json in the raw arguments because parsing stops at the first error and may not have
// reached it: in "--bogus --json" the parser fails before m_Json is set, yet the error must still
// be JSON. A match is never the value of another option, since the parser refuses values that
// begin with "--".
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
      if (options.m_Json) {
        std::printf("%s\n", tJsonObject().add("mode", "help").add("text", usageText()).add("exitCode", int64_t(0)).text().c_str());
      } else {
        std::fputs(usageText().c_str(), stdout);
      }
      return 0;
    case tProbeMode::kVersion:
      return runVersionMode(options.m_Json);
    case tProbeMode::kDumpSmbios:
      return runDumpSmbiosMode(options.m_Json, options.m_DumpFile, options.m_DumpFormat);
    case tProbeMode::kExplain:
      return runExplainMode(options.m_Json, options.m_SmbiosFile);
    case tProbeMode::kCheck:
      return runCheckMode(options);
    case tProbeMode::kHost:
      break;
  }
  return runHostMode(options.m_Json);
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
