// A first open of the controller list with memory running out at every allocation in turn, in
// the native build: allocation number k of the open fails (operator new, and malloc, calloc and
// realloc of the library's own code; the driver doubles' allocations are not counted), for
// k = 0, 1, 2, ... until an open completes without reaching its k-th allocation.
//
// Each k runs in a child process of its own, so the process-wide caches (install path, the
// SMBIOS copy) are created afresh and a failure inside their creation is seen too. In the child:
// the open must end with a code the library reports for exhausted memory (or the one code of
// the system call the failure happened in), or succeed with all three strings of the
// controller; it must leave no list behind and no open count, release the driver library, and
// leak nothing (LeakSanitizer is asked right then, so a leak is laid at the door of that k);
// and the next open, without injection, must succeed with the same strings. The parent collects
// what every child found and fails with the allocation numbers; the child prints where the
// failed allocation of a bad run was made.
#include <gtest/gtest.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unwind.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "deps/kqsmbios/smbiosFakeFirmware.h"
#include "kqDoubleState.h"
#include "kqtarvol.h"
#include "pxidrivertools/winlap/registry/tTestRegistry.h"
#include "pxihardwaredatabase/dbTestSupport.h"
#include "source/cPxi1EmbeddedController.h"
#include "support/allocFailure.h"
#include "support/smbiosTableBuilder.h"

namespace nKqTalvoren_16_2 {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr uint32_t kVendor = 0x10000000;
constexpr uint32_t kModel = 0x10000100;
constexpr uint32_t kSlotPath = 0x1001F400;
constexpr uint32_t kSupported = 0x20000500;
// What the controller driver double answers to an attempt to open a session, for SMBIOS.
constexpr int32_t kNoSession = -26950;
// No first open needs anywhere near this many allocations.
constexpr size_t kMaxAllocations = 200000;

struct tController {
  std::string m_Vendor;
  std::string m_Model;
  std::string m_SlotPath;
};

// Codes with which an open may end when memory runs out: memory exhausted, an object that
// could not be created, and the internal failure of an exception the library does not know.
bool isMemoryFailure(int32_t code) {
  return code == KQTARVOL_ERR_MEMORY_FULL || code == KQTARVOL_ERR_OBJECT_NOT_CREATED || code == KQTARVOL_ERR_INTERNAL;
}

std::string text(kqtarvol_handle item, uint32_t id) {
  const char* value = nullptr;
  const int32_t code = nKQTALVOREN100_getStringAttribute(item, id, &value);
  return code == 0 && value != nullptr ? value : "(error " + std::to_string(code) + ")";
}

// Allocations of the driver doubles stand for the drivers' own and are left alone: only the
// library's allocations are counted and failed. The stack of the last counted allocation is
// kept, so that a problem names the failed allocation's place.
struct tStack {
  std::array<uintptr_t, 48> m_Frames{};
  size_t m_Count = 0;
};
tStack gLastCounted;

_Unwind_Reason_Code noteFrame(_Unwind_Context* context, void* stack) {
  tStack& frames = *static_cast<tStack*>(stack);
  if (frames.m_Count == frames.m_Frames.size()) return _URC_END_OF_STACK;
  frames.m_Frames[frames.m_Count++] = _Unwind_GetIP(context);
  return _URC_NO_REASON;
}

bool inDriverDouble(uintptr_t address) {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_fname == nullptr) return false;
  const char* name = std::strrchr(info.dli_fname, '/');
  name = name != nullptr ? name + 1 : info.dli_fname;
  return std::strcmp(name, "kqdoublestate.dll") == 0 || std::strcmp(name, "kqcntdrv.dll") == 0 ||
         std::strcmp(name, "kqpcibrd.dll") == 0;
}

bool isLibraryAllocation() {
  tStack stack;
  _Unwind_Backtrace(noteFrame, &stack);
  for (size_t i = 0; i < stack.m_Count; ++i) {
    if (inDriverDouble(stack.m_Frames[i])) return false;
  }
  gLastCounted = stack;
  return true;
}

std::string frameText(uintptr_t address) {
  char frame[1024];
  __sanitizer_symbolize_pc(reinterpret_cast<void*>(address - 1), "%F %S", frame, sizeof frame);
  return frame;
}

// Operations that report any failure of the system call they stand for with one code, as
// their Windows counterparts do whatever made the call fail: a library that cannot be loaded
// gives -52005 and a file search that cannot start -313327, also when the POSIX layer's own
// memory ran out inside them.
bool failedInsideASystemCall(int32_t code) {
  static const struct {
    const char* function;
    int32_t code;
  } kCalls[] = {
      {"kqdynlib_load", KQTARVOL_ERR_INVALID_PARAMETER},
      {"tFileSearch::first", KQTARVOL_ERR_FILE_SEARCH_FAILED},
  };
  for (size_t i = 0; i < gLastCounted.m_Count; ++i) {
    const std::string frame = frameText(gLastCounted.m_Frames[i]);
    for (const auto& call : kCalls) {
      if (frame.find(call.function) != std::string::npos) return code == call.code;
    }
  }
  return false;
}

// Where the failed allocation was made, from the library's side up to the exported function.
void printFailedAllocation(size_t k) {
  std::fprintf(stderr, "allocation %zu was made at:\n", k);
  for (size_t i = 0; i < gLastCounted.m_Count; ++i) {
    const std::string frame = frameText(gLastCounted.m_Frames[i]);
    if (frame.find("allocFailure.cpp") != std::string::npos || frame.find("isLibraryAllocation") != std::string::npos) continue;
    std::fprintf(stderr, "    %s\n", frame.c_str());
    if (frame.find("nKQTALVOREN100_openList") != std::string::npos) break;
  }
}

// One open and what it gave; a success is closed again. An open without injection must succeed.
std::string openAndClose(const tController& expected, bool injected) {
  uint32_t count = 77;
  kqtarvol_handle list = &count;  // a failed open must store none
  const int32_t code = nKQTALVOREN100_openList(&count, &list);
  std::ostringstream outcome;
  if (code == 0 && count == 1 && list != nullptr) {
    const tController found{text(list, KQTARVOL_ATTR_VENDOR), text(list, KQTARVOL_ATTR_MODEL),
                            text(list, KQTARVOL_ATTR_SLOT_PATH)};
    nKQTALVOREN100_closeList(list);
    if (found.m_Vendor != expected.m_Vendor || found.m_Model != expected.m_Model ||
        found.m_SlotPath != expected.m_SlotPath) {
      outcome << "success with \"" << found.m_Vendor << "\", \"" << found.m_Model << "\", \"" << found.m_SlotPath
              << "\"";
    }
  } else if (code == 0) {
    outcome << "success without a controller (count " << count << ")";
  } else if (!injected || !(isMemoryFailure(code) || failedInsideASystemCall(code))) {
    outcome << "code " << code;
  }
  if (code != 0 && (count != 0 || list != nullptr)) outcome << " with count " << count << " and a list";
  if (processControllerFinder().getOpenCount() != 0) outcome << " leaving open count " << processControllerFinder().getOpenCount();
  if (kqdouble_loadCount("kqcntdrv.dll") != kqdouble_unloadCount("kqcntdrv.dll")) outcome << " with the driver loaded";
  return outcome.str();
}

struct tRun {
  bool m_Reached = false;
  std::string m_Problem;  // empty when the run was sound
};

// The child's part: the injected open, its leak check, the open without injection. Written
// to the pipe as "reached" or "missed", a line, then the problem text.
void runChild(size_t k, const tController& expected, int pipe) {
  alarm(60);  // a hang ends the child rather than the test
  // An exception that escapes where none may shows where it was thrown from.
  std::set_terminate([] {
    std::fprintf(stderr, "std::terminate, called from:\n");
    __sanitizer_print_stack_trace();
    std::abort();
  });
  std::string problem;
  kqtest::setAllocationFilter(isLibraryAllocation);
  kqtest::failAllocationNumber(k);
  std::string first = openAndClose(expected, true);
  kqtest::stopFailingAllocations();
  const bool reached = kqtest::injectedFailureHappened();
  if (!first.empty()) problem += "injected open: " + first + "; ";
  if (__lsan_do_recoverable_leak_check() != 0) problem += "leak after the injected open; ";
  const std::string next = openAndClose(expected, false);
  if (!next.empty()) problem += "next open: " + next + "; ";
  if (!problem.empty()) {
    std::fprintf(stderr, "allocation %zu: %s\n", k, problem.c_str());
    printFailedAllocation(k);
  }
  const std::string message = std::string(reached ? "reached" : "missed") + "\n" + problem;
  ssize_t ignored = write(pipe, message.data(), message.size());
  (void)ignored;
  close(pipe);
  _exit(0);
}

tRun runInChild(size_t k, const tController& expected) {
  int pipes[2];
  if (pipe(pipes) != 0) return {true, "no pipe"};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(pipes[0]);
    runChild(k, expected, pipes[1]);
  }
  close(pipes[1]);
  std::string message;
  char buffer[512];
  for (ssize_t got; (got = read(pipes[0], buffer, sizeof buffer)) > 0;) message.append(buffer, size_t(got));
  close(pipes[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return {true, "no child process"};
  if (WIFSIGNALED(status)) return {true, "child killed by signal " + std::to_string(WTERMSIG(status))};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return {true, "child ended with exit code " + std::to_string(WEXITSTATUS(status)) + " (see its report above)"};
  }
  const size_t end = message.find('\n');
  if (end == std::string::npos) return {true, "child gave no answer"};
  return {message.compare(0, end, "reached") == 0, message.substr(end + 1)};
}

// Runs k = 0, 1, ... and fails with every problem and the allocation numbers that showed it.
void exhaustEveryAllocation(const tController& expected) {
  std::map<std::string, std::vector<size_t>> problems;
  size_t k = 0;
  for (; k < kMaxAllocations; ++k) {
    const tRun run = runInChild(k, expected);
    if (!run.m_Problem.empty()) problems[run.m_Problem].push_back(k);
    if (!run.m_Reached) break;
  }
  ASSERT_LT(k, kMaxAllocations) << "the open never completed";
  EXPECT_GT(k, 0u) << "the open allocated nothing";
  for (const auto& problem : problems) {
    std::ostringstream numbers;
    for (size_t i = 0; i < problem.second.size() && i < 20; ++i) numbers << (i ? ", " : "") << problem.second[i];
    if (problem.second.size() > 20) numbers << " and " << problem.second.size() - 20 << " more";
    std::string text = problem.first;
    while (!text.empty() && (text.back() == ' ' || text.back() == ';')) text.pop_back();
    ADD_FAILURE() << text << ", at allocation " << numbers.str();
  }
  std::printf("%zu allocations of a first open, each failed in turn\n", k);
}

void answerAsTheMakersController() {
  kqdouble_reset();
  kqdouble_setCntString(kVendor, "Brannoc", 0);
  kqdouble_setCntU32(kSupported, 1);
  kqdouble_setCntString(kModel, "KQ-8840", 0);
  kqdouble_setCntString(kSlotPath, "0A:1C,00", 0);
}

using nSmbiosTest::systemInformationBlock;

TEST(MemoryExhaustion, FirstOpenThroughTheControllerDriver) {
  answerAsTheMakersController();
  // Should a failed session hand over to SMBIOS, this machine is not the maker's.
  nSmbiosTest::tFakeFirmware firmware(systemInformationBlock("Other Maker", "Model 7301"));
  nSmbiosTest::tScopedProcessFirmware scope(firmware);
  exhaustEveryAllocation({"Brannoc", "KQ-8840", "1C,00"});
}

TEST(MemoryExhaustion, FirstOpenThroughSmbiosAndTheDescriptions) {
  kqdouble_reset();
  kqdouble_forceResult("KQCNTDRV_openController", 0, kNoSession);
  nSmbiosTest::tFakeFirmware firmware(systemInformationBlock("Brannoc", "Model 7301 Controller"));
  nSmbiosTest::tScopedProcessFirmware scope(firmware);

  // Two controllers, the second in key order matching, and a file that is no description.
  nDbTest::tScratchDirectory install("kq-robustness");
  const fs::path controllers = install.root() / "Hardware Descriptions" / "Controllers";
  fs::create_directories(controllers);
  nDbTest::writeFile(controllers / "a.ini",
                     "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-8830\r\n"
                     "SMBIOSProduct = Model 6301\r\n[Embedded]\r\nPCISlotPath = MR00:1D,00\r\n");
  nDbTest::writeFile(controllers / "b.ini",
                     "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-8840\r\n"
                     "SMBIOSProduct = \"model 7301\"\r\nIsUnknownController = No\r\n"
                     "Desc Line0001 = \"A controller whose description \"\r\nDesc Line0002 = \"takes two lines\"\r\n"
                     "[Embedded]\r\nPCISlotPath = MR00:1C,00\r\n");
  nDbTest::writeFile(controllers / "broken.ini", "[Controller]\r\nType = Remote\r\n");
  nTestRegistry::tScopedKey installKey(nDbTest::kInstallKey);
  ASSERT_TRUE(nTestRegistry::SetValue(nDbTest::kInstallKey, "Path", kRegSz, install.text("") + "\0"s));

  exhaustEveryAllocation({"Brannoc", "KQ-8840", "1C,00"});
}

// A file above 1 MiB is no description and is never read, whatever the memory: here it would
// match and win if it were read. Memory running out anywhere else still fails the open with a
// memory code, and the next open finds the controller.
TEST(MemoryExhaustion, FirstOpenBesideAnOversizedFile) {
  kqdouble_reset();
  kqdouble_forceResult("KQCNTDRV_openController", 0, kNoSession);
  nSmbiosTest::tFakeFirmware firmware(systemInformationBlock("Brannoc", "Model 7301"));
  nSmbiosTest::tScopedProcessFirmware scope(firmware);

  nDbTest::tScratchDirectory install("kq-robustness-oversized");
  const fs::path controllers = install.root() / "Hardware Descriptions" / "Controllers";
  fs::create_directories(controllers);
  nDbTest::writeFile(controllers / "a.ini",
                     "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-0001\r\n"
                     "SMBIOSProduct = Model 7301\r\n[Embedded]\r\nPCISlotPath = MR00:1D,00\r\n; " +
                         std::string(3 << 20, 'x') + "\r\n");
  nDbTest::writeFile(controllers / "b.ini",
                     "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-8840\r\n"
                     "SMBIOSProduct = Model 7301\r\n[Embedded]\r\nPCISlotPath = MR00:1C,00\r\n");
  nTestRegistry::tScopedKey installKey(nDbTest::kInstallKey);
  ASSERT_TRUE(nTestRegistry::SetValue(nDbTest::kInstallKey, "Path", kRegSz, install.text("") + "\0"s));

  exhaustEveryAllocation({"Brannoc", "KQ-8840", "1C,00"});
}

}  // namespace
}  // namespace nKqTalvoren_16_2
