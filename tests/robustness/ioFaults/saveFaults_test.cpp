// Saving an INI file over an existing one while the platform's I/O calls fail, in the native
// build: every call of the save fails in turn, each failure once and then persisting from that
// call on, with short writes and with a full disk.
// After each run the target holds its old bytes or the complete new text, never a mix and never
// nothing; the status reports a failure exactly when the new text is not there; and no
// temporary file is left unless the call that removes it was failed itself.
//
// Written in place (the engine's direct mode, which the INI file class does not use), a failure after the target was opened for
// writing cannot keep the old bytes: the documented outcome is that no file is left. Those runs
// check that outcome instead, and the test prints how many runs ended which way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "err/tStatus.h"
#include "ioFaultInjector.h"
#include "kqtarvol.h"
#include "pxidrivertools/inifile/cIniFile.h"
#include "pxidrivertools/inifile/iniFileTestSupport.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace nIniTest;
using nIoFaults::tIoFaultInjector;
using nIoFaults::tWriteFault;
using nKqPxiDriverTools_1_0::cIniFile;

const char kOldText[] =
    "[Controller]\r\nType = Embedded\r\nVendor = Brannoc\r\nModel = KQ-8840\r\n\r\n[Embedded]\r\n"
    "PCISlotPath = MR00:1C,00\r\n";

// How the file is saved: through the INI file class (which replaces the target through a
// temporary file of a unique name), or with the engine's writer, through a temporary file of a
// derived name and flushed to the disk, or in place.
enum class tMode { kFileClass, kSafeDerived, kInPlace };

const char* modeName(tMode mode) {
  switch (mode) {
    case tMode::kFileClass: return "cIniFile::Save (unique temporary file)";
    case tMode::kSafeDerived: return "engine writer, derived temporary file, flushed to disk";
    default: return "engine writer, in place, flushed to disk";
  }
}

void changeDocument(cIniFile& file) {
  tStatus status;
  file.SetString("Controller", "Model", "KQ-8850", status);
  file.SetString("Notes", "Text", std::string(300, 'n').c_str(), status);
  ASSERT_EQ(status.getCode(), 0);
}

void changeDocument(tIniDocument* document) {
  ASSERT_EQ(iniSetValue(document, "Controller", "Model", "KQ-8850", kIniDoubleQuote), 1);
  ASSERT_EQ(iniSetValue(document, "Notes", "Text", std::string(300, 'n').c_str(), kIniDoubleQuote), 1);
}

// One save of the changed file, with `arm` called just before it: true when it reports failure.
template <typename tArm>
bool save(tMode mode, const std::string& target, tArm arm) {
  if (mode == tMode::kFileClass) {
    cIniFile file;
    tStatus status;
    file.Open(target.c_str(), 0, status);
    EXPECT_EQ(status.getCode(), 0);
    changeDocument(file);
    arm();
    file.Save(status);
    if (status.isError()) {
      EXPECT_EQ(status.getCode(), KQTARVOL_ERR_WRITE_FAILED);
    }
    return status.isError();
  }
  tDocument document = newDocument();
  const std::u16string wideTarget = std::filesystem::u8path(target).u16string();
  EXPECT_EQ(iniDocReadFile(document.get(), wideTarget.c_str()), 0);
  changeDocument(document.get());
  document->writeFlags = kIniWriteSpacedEquals | kIniWriteFlushToDisk |
                         (mode == tMode::kSafeDerived ? kIniWriteSafeReplace : 0);
  arm();
  const int32_t result = iniDocWriteFile(document.get(), target.c_str());
  if (result < 0) {
    EXPECT_EQ(document->path, nullptr) << "a failed write set the path";
  }
  return result < 0;
}

struct tOutcomes {
  size_t m_Calls = 0;
  std::map<std::string, size_t> m_Counts;
};

std::string describe(const tOutcomes& outcomes) {
  std::ostringstream text;
  text << outcomes.m_Calls << " calls failed in turn:";
  for (const auto& outcome : outcomes.m_Counts) text << " " << outcome.second << " " << outcome.first << ";";
  return text.str();
}

class tSaveFaults : public ::testing::Test {
 protected:
  // The new text and the calls of a save without faults.
  std::string cleanSave(tMode mode, tIoFaultInjector& injector) {
    writeBytes(m_Target, kOldText);
    const bool failed = save(mode, m_Target, [&] { injector.count(); });
    injector.disarm();
    EXPECT_FALSE(failed);
    EXPECT_EQ(m_Directory.entries(), std::vector<std::string>{"device.ini"});
    return readBytes(m_Target);
  }

  // Fails call k of a save; returns the outcome's name, or adds a failure.
  std::string faultySave(tMode mode, tIoFaultInjector& injector, size_t k, bool persist, tWriteFault writeFault,
                         const std::string& newText, bool* reached) {
    writeBytes(m_Target, kOldText);
    const bool failed = save(mode, m_Target, [&] { injector.arm(k, persist, writeFault); });
    injector.disarm();
    *reached = injector.reached();
    const std::vector<std::string> calls = injector.callNames();
    bool removalFailed = false;
    for (size_t i = k; *reached && i < calls.size(); ++i) {
      if (calls[i] == "removeFile" && (persist || i == k)) removalFailed = true;
    }
    SCOPED_TRACE("call " + std::to_string(k) + " (" + injector.failedCall() + ")" + (persist ? " and later" : ""));

    const std::vector<std::string> entries = m_Directory.entries();
    const bool present = std::find(entries.begin(), entries.end(), "device.ini") != entries.end();
    const std::string bytes = present ? readBytes(m_Target) : "";
    const bool saved = present && bytes == newText;
    const bool intact = present && bytes == kOldText;
    const size_t expectedEntries = present ? 1 : 0;
    if (!removalFailed) {
      EXPECT_EQ(entries.size(), expectedEntries) << "a temporary file was left behind";
    }
    const std::string leftover = entries.size() > expectedEntries ? ", temporary file left (its removal failed)" : "";
    for (const std::string& entry : entries) {
      if (entry != "device.ini") std::filesystem::remove(m_Directory.path() / entry);
    }
    // Written in place, a file whose removal failed stays as far as it was written.
    if (mode == tMode::kInPlace && failed && present && !intact) {
      EXPECT_TRUE(removalFailed) << "a failed save left the target changed although its removal did not fail: \""
                                 << bytes << "\"";
      return "failed, target left as written (its removal failed too)";
    }
    EXPECT_EQ(failed, !saved) << (failed ? "the save reported failure" : "the save reported success");
    if (saved) return "saved" + leftover;
    if (intact) return "failed, old file intact" + leftover;
    if (mode != tMode::kInPlace || present) {
      ADD_FAILURE() << (present ? "the target holds neither text: \"" + bytes + "\"" : std::string("the target is gone"));
      return "failed, target lost";
    }
    return "failed, target removed";
  }

  void runEveryFault(tMode mode) {
    // The whole text is written with one fwrite, so buffering makes no difference here.
    {
      tIoFaultInjector injector;
      const std::string newText = cleanSave(mode, injector);
      ASSERT_NE(newText, kOldText);
      std::printf("%s: a save makes %zu calls:", modeName(mode), injector.calls());
      for (const std::string& call : injector.callNames()) std::printf(" %s", call.c_str());
      std::printf("\n");
      for (const tWriteFault writeFault : {tWriteFault::kShortWrite, tWriteFault::kDiskFull}) {
        for (const bool persist : {false, true}) {
          tOutcomes outcomes;
          bool reached = true;
          for (size_t k = 0; reached && k < 1000; ++k) {
            const std::string outcome = faultySave(mode, injector, k, persist, writeFault, newText, &reached);
            if (!reached) break;
            ++outcomes.m_Calls;
            ++outcomes.m_Counts[outcome];
          }
          EXPECT_FALSE(reached) << "the save never ran out of calls";
          std::printf("  %s, %s: %s\n", writeFault == tWriteFault::kShortWrite ? "short write" : "full disk",
                      persist ? "failure persists" : "each failure once", describe(outcomes).c_str());
        }
      }
    }
  }

  tScratchDirectory m_Directory{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  std::string m_Target = m_Directory.file("device.ini");
};

TEST_F(tSaveFaults, ThroughTheFileClassTheOldFileOrTheNewOneIsKept) { runEveryFault(tMode::kFileClass); }

TEST_F(tSaveFaults, ThroughADerivedTemporaryFileTheOldFileOrTheNewOneIsKept) { runEveryFault(tMode::kSafeDerived); }

TEST_F(tSaveFaults, InPlaceAFailureLeavesTheOldFileOrNone) { runEveryFault(tMode::kInPlace); }

}  // namespace
}  // namespace nKqTalvoren_16_2
