// A first open of the controller list through SMBIOS and a small description directory while
// the platform's I/O calls fail, in the native build: every call of the open (registry, file
// searches, file opens, reads, seeks and closes, and the firmware table read) fails in turn, each
// failure once and then persisting from that call on. Each run is a child process of its own,
// so the process-wide caches (install path, SMBIOS copy) are made afresh.
//
// Every run must end with a code of the public header or with success, and a success with a
// list must carry the controller's three strings; no list and no open count may be left, the
// driver library must be released, and the next open without faults must find the controller.
// A success without a controller is never right here: the matching description is there, so a
// file that could not be opened or read must fail the open when nothing else matched, and a
// failed find-next of the listing must fail it too; either would otherwise hide the matching
// description behind "no controller". The test prints each failed call and what the open returned.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "deps/kqsmbios/smbiosFakeFirmware.h"
#include "support/smbiosTableBuilder.h"
#include "ioFaultInjector.h"
#include "kqDoubleState.h"
#include "kqtarvol.h"
#include "pxidrivertools/winlap/registry/tTestRegistry.h"
#include "pxihardwaredatabase/dbTestSupport.h"
#include "source/cPxi1EmbeddedController.h"

namespace nKqTalvoren_16_2 {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using nIoFaults::tIoFaultInjector;

// What the controller driver double answers to an attempt to open a session, for SMBIOS.
constexpr int32_t kNoSession = -26950;
constexpr size_t kMaxCalls = 2000;

bool isDocumentedCode(int32_t code) {
  static const int32_t kCodes[] = {
      KQTARVOL_ERR_MEMORY_FULL,        KQTARVOL_ERR_FEATURE_UNSUPPORTED, KQTARVOL_ERR_INTERNAL,
      KQTARVOL_ERR_INVALID_PARAMETER,  KQTARVOL_ERR_NOT_FOUND,           KQTARVOL_ERR_TIMEOUT,
      KQTARVOL_ERR_WINDOWS_INTERNAL,   KQTARVOL_ERR_ACCESS_DENIED,       KQTARVOL_ERR_NOT_READY,
      KQTARVOL_ERR_END_OF_FILE,        KQTARVOL_ERR_ALREADY_EXISTS,      KQTARVOL_ERR_BUFFER_TOO_SMALL,
      KQTARVOL_ERR_DEVICE_REMOVED,     KQTARVOL_ERR_NOT_ENOUGH_POWER,    KQTARVOL_ERR_BUSY,
      KQTARVOL_ERR_OBJECT_NOT_CREATED, KQTARVOL_ERR_MISSING_PATH,        KQTARVOL_ERR_FILE_NOT_LOADED,
      KQTARVOL_ERR_INI_NOT_OPEN,       KQTARVOL_ERR_INI_READ_ONLY,       KQTARVOL_ERR_WRITE_FAILED,
      KQTARVOL_ERR_INVALID_NUMBER,     KQTARVOL_ERR_SECTION_NOT_FOUND,   KQTARVOL_ERR_KEY_NOT_FOUND,
      KQTARVOL_ERR_VALUE_NOT_ALLOWED,  KQTARVOL_ERR_BAD_TEXT,            KQTARVOL_ERR_EMPTY_PATTERN,
      KQTARVOL_ERR_FILE_SEARCH_FAILED, KQTARVOL_ERR_UNEXPECTED,          KQTARVOL_ERR_UNKNOWN_KIND,
      KQTARVOL_ERR_CONTROLLER_NOT_FOUND, KQTARVOL_ERR_EMPTY_SMBIOS_PRODUCT, KQTARVOL_ERR_NO_BRIDGE,
      KQTARVOL_ERR_SMBIOS_BUFFER,      KQTARVOL_ERR_SMBIOS_UNKNOWN_ITEM, KQTARVOL_ERR_SMBIOS_MALFORMED,
      KQTARVOL_ERR_SMBIOS_UNREADABLE,
  };
  for (const int32_t known : kCodes) {
    if (code == known) return true;
  }
  return false;
}

std::string text(kqtarvol_handle item, uint32_t id) {
  const char* value = nullptr;
  const int32_t code = nKQTALVOREN100_getStringAttribute(item, id, &value);
  return code == 0 && value != nullptr ? value : "(error " + std::to_string(code) + ")";
}

// One open, closed again when it gave a list: the outcome's name, and what was wrong with it.
std::string openAndClose(std::string& problem) {
  uint32_t count = 77;
  kqtarvol_handle list = &count;  // a failed open must store none
  const int32_t code = nKQTALVOREN100_openList(&count, &list);
  std::string outcome;
  if (code == 0 && count == 1 && list != nullptr) {
    const std::string found = text(list, KQTARVOL_ATTR_VENDOR) + ", " + text(list, KQTARVOL_ATTR_MODEL) + ", " +
                              text(list, KQTARVOL_ATTR_SLOT_PATH);
    nKQTALVOREN100_closeList(list);
    outcome = "found the controller";
    if (found != "Brannoc, KQ-8840, 1C,00") problem += "success with " + found + "; ";
  } else if (code == 0) {
    outcome = "success without a controller";
    if (count != 0 || list != nullptr) problem += "count " + std::to_string(count) + " without a list; ";
  } else {
    outcome = "code " + std::to_string(code);
    if (!isDocumentedCode(code)) problem += "undocumented code " + std::to_string(code) + "; ";
    if (count != 0 || list != nullptr) problem += "a failed open left a count or a list; ";
  }
  if (processControllerFinder().getOpenCount() != 0) problem += "open count left; ";
  if (kqdouble_loadCount("kqcntdrv.dll") != kqdouble_unloadCount("kqcntdrv.dll")) problem += "driver left loaded; ";
  return outcome;
}

struct tRun {
  bool m_Reached = false;
  std::string m_Call;
  std::string m_Outcome;
  std::string m_Problem;
};

// The child's part, written to the pipe as four lines: reached, call, outcome, problem.
[[noreturn]] void runChild(size_t k, bool persist, int pipe) {
  alarm(60);  // a hang ends the child rather than the test
  tRun run;
  {
    tIoFaultInjector injector;
    injector.arm(k, persist);
    run.m_Outcome = openAndClose(run.m_Problem);
    injector.disarm();
    if (run.m_Outcome == "success without a controller") run.m_Problem += "success without the controller; ";
    run.m_Reached = injector.reached();
    run.m_Call = injector.failedCall();
    if (!run.m_Reached) run.m_Call = std::to_string(injector.calls()) + " calls";
  }
  std::string next;
  if (openAndClose(next) != "found the controller" || !next.empty()) run.m_Problem += "next open: not found " + next;
  const std::string message = std::string(run.m_Reached ? "reached" : "missed") + "\n" + run.m_Call + "\n" +
                              run.m_Outcome + "\n" + run.m_Problem + "\n";
  ssize_t ignored = write(pipe, message.data(), message.size());
  (void)ignored;
  close(pipe);
  _exit(0);
}

tRun runInChild(size_t k, bool persist) {
  int pipes[2];
  if (pipe(pipes) != 0) return {true, "", "", "no pipe"};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipes[0]);
    runChild(k, persist, pipes[1]);
  }
  close(pipes[1]);
  std::string message;
  char buffer[512];
  for (ssize_t got; (got = read(pipes[0], buffer, sizeof buffer)) > 0;) message.append(buffer, size_t(got));
  close(pipes[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return {true, "", "", "no child process"};
  if (WIFSIGNALED(status)) return {true, "", "", "child killed by signal " + std::to_string(WTERMSIG(status))};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {true, "", "", "child failed, see its report above"};
  std::istringstream lines(message);
  tRun run;
  std::string reached;
  std::getline(lines, reached);
  std::getline(lines, run.m_Call);
  std::getline(lines, run.m_Outcome);
  std::getline(lines, run.m_Problem);
  run.m_Reached = reached == "reached";
  return run;
}

// The firmware table read takes part in the counting as a call of its own.
class tCountedFirmware {
 public:
  explicit tCountedFirmware(std::vector<uint8_t> block)
      : m_Block(std::move(block)),
        m_Previous(nKQSMBIOS_1_1::nTestSeam::replaceProcessBlockSource(
            [this](uint8_t* buffer, uint32_t bufferSize) -> uint32_t {
              if (tIoFaultInjector::fails("getSystemFirmwareTable")) return 0;
              return nSmbiosTest::memoryBlockSource(m_Block)(buffer, bufferSize);
            })) {}
  ~tCountedFirmware() { nKQSMBIOS_1_1::nTestSeam::replaceProcessBlockSource(std::move(m_Previous)); }

 private:
  std::vector<uint8_t> m_Block;
  nKQSMBIOS_1_1::tRawBlockSource m_Previous;
};

TEST(IoFaults, FirstOpenThroughSmbiosAndTheDescriptions) {
  kqdouble_reset();
  kqdouble_forceResult("KQCNTDRV_openController", 0, kNoSession);
  tCountedFirmware firmware(nSmbiosTest::tSmbiosTableBuilder()
                                .structure(0, 0x18)
                                .byte(4, 1)
                                .strings({"Firmware Maker"})
                                .systemInformation(1, 2, {"Brannoc", "Model 7301 Controller"})
                                .endOfTable()
                                .rawBlock());
  // Two controllers, the second in key order matching, and a file that is no description.
  nDbTest::tScratchDirectory install("kq-io-faults");
  const fs::path controllers = install.root() / "Hardware Descriptions" / "Controllers";
  fs::create_directories(controllers);
  nDbTest::writeFile(controllers / "a.ini",
                     "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-8830\r\n"
                     "SMBIOSProduct = Model 6301\r\n[Embedded]\r\nPCISlotPath = MR00:1D,00\r\n");
  nDbTest::writeFile(controllers / "b.ini",
                     "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-8840\r\n"
                     "SMBIOSProduct = \"model 7301\"\r\n[Embedded]\r\nPCISlotPath = MR00:1C,00\r\n");
  nDbTest::writeFile(controllers / "broken.ini", "[Controller]\r\nType = Remote\r\n");
  nTestRegistry::tScopedKey installKey(nDbTest::kInstallKey);
  ASSERT_TRUE(nTestRegistry::SetValue(nDbTest::kInstallKey, "Path", kRegSz, install.text("") + "\0"s));

  for (const bool persist : {false, true}) {
    std::map<std::string, size_t> outcomes;
    size_t k = 0;
    std::printf("%s:\n", persist ? "each call failing from then on" : "each call failing once");
    for (; k < kMaxCalls; ++k) {
      const tRun run = runInChild(k, persist);
      if (!run.m_Problem.empty()) ADD_FAILURE() << "call " << k << " (" << run.m_Call << "): " << run.m_Problem;
      if (!run.m_Reached) {
        std::printf("  an open without faults makes %s\n", run.m_Call.c_str());
        break;
      }
      std::printf("  call %zu, %s: %s\n", k, run.m_Call.c_str(), run.m_Outcome.c_str());
      ++outcomes[run.m_Outcome];
    }
    ASSERT_LT(k, kMaxCalls) << "the open never ran out of calls";
    EXPECT_GT(k, 0u);
    std::printf("  %zu calls failed in turn:", k);
    for (const auto& outcome : outcomes) std::printf(" %zu %s;", outcome.second, outcome.first.c_str());
    std::printf("\n");
  }
}

}  // namespace
}  // namespace nKqTalvoren_16_2
