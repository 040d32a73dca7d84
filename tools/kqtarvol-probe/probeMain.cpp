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

// The usage text comes in two pieces because the list of kinds is generated between them. This
// piece ends with the --kind line and its newline, so the generated lines follow directly below
// it. The options described here are recognised by parseOne and their combinations enforced by
// checkCombination, so a change there needs the same change here.
const char kUsageHead[] =
    "usage: kqtarvol-probe [--json]\n"
    "       kqtarvol-probe --explain [--smbios FILE] [--json]\n"
    "       kqtarvol-probe --dump-smbios FILE [--json]\n"
    "       kqtarvol-probe --check [DIR [--kind KIND]] [--strict] [--json]\n"
    "       kqtarvol-probe --version [--json]\n"
    "\n"
    "Default: loads kqtarvol.dll as a host does (by name, functions by ordinal), opens the\n"
    "controller list and prints the item count, vendor, model, slot path, the U32 attributes 0,\n"
    "0x10000 and 0x10001, and the IDSEL map, then closes the list.\n"
    "\n"
    "--explain     runs the library's discovery step by step with its own components and shows\n"
    "              what each step saw: which kqtarvol.dll a host loads here (path, file version,\n"
    "              whether it is the probe's version), the controller driver (which file, its\n"
    "              version, a simulator? session? its answers; its codes marked as the driver's),\n"
    "              then, when no session opens, SMBIOS (version, Manufacturer, Product Name), the\n"
    "              registry value \"Path\" (key, view, type and what is wrong with it), the install\n"
    "              path and controllers directory, every description file with its load status or\n"
    "              its keys, the descriptions in the order discovery tries them and which one\n"
    "              matched by which key, or why none did, and the PCI bridge driver. Strings are\n"
    "              shown byte for byte: control bytes, '\\' and bytes that are no UTF-8 escaped\n"
    "              (\\xNN, \\\\), in quotes when white space begins or ends them; in JSON a text\n"
    "              that is no UTF-8 has its escaped bytes beside it as \"<key>Bytes\". Reads the\n"
    "              same registry values, files and firmware table as the DLL, whose functions it\n"
    "              does not call.\n"
    "--smbios FILE takes the SMBIOS table from FILE instead of this machine. The form is recognised\n"
    "              by its contents: the block --dump-smbios writes (the firmware table call's, 8-byte\n"
    "              header, then the table), a dmidecode --dump-bin file, a Linux machine's\n"
    "              /sys/firmware/dmi/tables/smbios_entry_point and DMI concatenated, or the DMI file\n"
    "              alone (which has no SMBIOS version). The SMBIOS step is then shown even where the\n"
    "              driver step decided, marked as not reached by the library; the exit code follows\n"
    "              the library's own outcome.\n"
    "--dump-smbios FILE writes this machine's SMBIOS table, as the firmware table call returns it,\n"
    "              to FILE, for sending to support; --smbios FILE replays it elsewhere.\n"
    "--check [DIR] lints description files: every problem of every file as\n"
    "              FILE:LINE: error|warning: message (missing keys, values not allowed, slot\n"
    "              paths that do not parse or read back differently, unknown keys and sections,\n"
    "              lines the INI reader skips, keys given twice, encodings, two files with one\n"
    "              vendor and model, SMBIOS keys that match another description's product), then\n"
    "              each file with its status, slot path and SMBIOS keys. DIR is checked as KIND;\n"
    "              without DIR, every directory the registry names, each file as its own kind.\n"
    "--strict      with --check: warnings fail too\n"
    "--kind KIND   the kind of description for --check (default controller):\n";

// The exit codes in this text repeat the constants of probeModes.h in words; nothing ties the two
// together at compile time.
const char kUsageTail[] =
    "--version     prints the probe's version and that of the kqtarvol.dll a host loads here\n"
    "--json        prints the report as one JSON object\n"
    "--help        prints this text (with --json: as the member \"text\" of a JSON object)\n"
    "\n"
    "Exit codes: 0 a controller was found (--check: no errors), 1 none was found (--check: an\n"
    "error, a warning with --strict, or no file), 2 an error (its code and name are printed).\n"
    "--version and --dump-smbios: 0 done, 2 an error.\n";

// The generated kind lines stand between the two arrays, which also makes the additions string
// concatenations; two character arrays cannot be added directly.
std::string usageText() { return kUsageHead + kindHelpLines() + kUsageTail; }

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

// Parses first and runs a mode only when the whole command line is accepted, so a bad option late
// in the line prevents an earlier mode from doing any work. The mode's own result is the exit
// code.
int probeMain(int argc, char** argv) {
  tProbeOptions options;
  std::string error;
  if (!parseOptions(argc, argv, options, error)) return usageError(error, wantsJson(argc, argv));
  switch (options.m_Mode) {
    case tProbeMode::kHelp:
      if (options.m_Json) {
        std::printf("%s\n", tJsonObject().add("mode", "help").add("text", usageText()).add("exitCode", int64_t(0)).text().c_str());
      } else {
        // The text already ends with a newline, and fputs adds none.
        std::fputs(usageText().c_str(), stdout);
      }
      return 0;
    case tProbeMode::kVersion:
      return runVersionMode(options.m_Json);
    case tProbeMode::kDumpSmbios:
      return runDumpSmbiosMode(options.m_Json, options.m_DumpFile);
    case tProbeMode::kExplain:
      // An empty file name here means that --smbios was not given, because checkCombination
      // rejects an explicit empty one.
      return runExplainMode(options.m_Json, options.m_SmbiosFile);
    case tProbeMode::kCheck:
      // The kind has already been found by findKindName, and it was given explicitly only if a
      // directory was too.
      return runCheckMode(options.m_Json, options.m_Directory, options.m_Kind, options.m_Strict);
    case tProbeMode::kHost:
      break;
  }
  // Reached for kHost, the mode that remains when no option selects another.
  return runHostMode(options.m_Json);
}

}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
