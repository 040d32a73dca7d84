// The description database over real directories: which files become descriptions, in which
// order they are listed and found, and how the database follows its directories.
#include "pxihardwaredatabase/cDeviceDbManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "pxidrivertools/winlap/files/kqFiles.h"
#include "pxihardwaredatabase/managerTestSupport.h"
#include "support/callsOverride.h"

namespace nKqTalvoren_16_2 {
namespace nDbTest {
namespace {

// The tests write small INI files into real directories and check what the manager makes of them:
// the keys it lists, the objects its lookups return and the statuses it sets. A first list or
// lookup loads a kind. Later ones rescan only when the directory's time has moved or an earlier
// scan left something unread or failed, and what was loaded is kept. Fakes in the file call table
// count or break the opens underneath. Many checks compare a status's file and line as well as its
// code, so the expected line numbers are part of the contract tested here.
constexpr const char* kSite = "pxihardwaredatabase\\cdevicedbmanager";
constexpr const char* kFileSystemSite = "pxidrivertools\\winlap\\filesystem";

::testing::Environment* const kEnvironment = [] {
  // Registration has to happen before the tests run, which is why it hangs on the initializer of a
  // namespace-scope constant. GoogleTest takes ownership of the environment, so nothing here
  // deletes it.
  auto* environment = new tInstallEnvironment;
  tInstallEnvironment::instance() = environment;
  return ::testing::AddGlobalTestEnvironment(environment);
}();

// Bytes compare as unsigned values: "Beta" (0x42) comes before "alpha" (0x61), and the name
// starting with 0xC3 comes last, where a signed comparison would put it first. Within a vendor,
// "Model" precedes "Model A" because it is a prefix of it, and "model" follows both.
TEST_F(tManagerTest, ListsControllersInByteOrderOfVendorThenModel) {
  const tNames keys = {
      {"beta", "x"}, {"Beta", "x"}, {"alpha", "x"}, {"\xC3\xA9t\xC3\xA9", "x"},
      {"alpha", "model"}, {"alpha", "Model"}, {"alpha", "Model A"},
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    writeController("c" + std::to_string(i) + ".ini", controllerFile(keys[i].first, keys[i].second));
  }
  const tNames expected = {
      {"Beta", "x"}, {"alpha", "Model"}, {"alpha", "Model A"}, {"alpha", "model"},
      {"alpha", "x"}, {"beta", "x"}, {"\xC3\xA9t\xC3\xA9", "x"},
  };
  EXPECT_EQ(list(), expected);
  // The list is appended to.
  cDeviceDbManager::tControllerNames names = {{"earlier", "entry"}};
  tStatus status;
  m_Manager->GetEmbeddedControllerList(names, status);
  // The seven keys come after the one entry already there, so the size is 8 and the front is still
  // the caller's own.
  ASSERT_EQ(names.size(), expected.size() + 1);
  EXPECT_STREQ(names.front().first, "earlier");
}

// The near misses differ from a stored key by case, by one missing character or by a trailing
// space, so a lookup that folds case, trims or matches prefixes fails here.
TEST_F(tManagerTest, FindsOnlyTheExactVendorAndModel) {
  writeController("a.ini", controllerFile("Brannoc", "Model 7301", "model 73"));
  writeController("b.ini", controllerFile("Brannoc", "Model 7301 Plus", "plus"));
  static const struct {
    const char* vendor;
    const char* model;
    const char* product;  // nullptr: not found
  } cases[] = {
      {"Brannoc", "Model 7301", "model 73"},
      {"Brannoc", "Model 7301 Plus", "plus"},
      {"Brannoc", "model 7301", nullptr},
      {"BRANNOC", "Model 7301", nullptr},
      {"Brannoc", "Model 730", nullptr},
      {"Brannoc", "Model 7301 ", nullptr},
      {"", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.vendor) + "/" + c.model);
    // The manager member's address serves only as a recognisable non-null value and is never
    // dereferenced. Finding it unchanged after a failed lookup proves that the out pointer was not
    // written, not even with null.
    auto* sentinel = reinterpret_cast<nKqPxiDriverTools_1_0::cIniFile*>(&m_Manager);
    nKqPxiDriverTools_1_0::cIniFile* found = sentinel;
    tStatus status;
    m_Manager->FindEmbeddedController(c.vendor, c.model, &found, status);
    if (c.product == nullptr) {
      EXPECT_EQ(status.getCode(), kStatusControllerNotFound);
      EXPECT_STREQ(status.getFile(), kSite);
      EXPECT_EQ(status.getLine(), 319u);
      EXPECT_EQ(found, sentinel);
    } else {
      // This has to be an ASSERT: after a failed lookup the pointer still holds the sentinel,
      // which must not reach the dynamic_cast.
      ASSERT_EQ(status.getCode(), 0);
      auto* controller = dynamic_cast<cPxi1EmbeddedControllerIni*>(found);
      ASSERT_NE(controller, nullptr);
      EXPECT_EQ(smbiosProduct(controller), c.product);
    }
  }
}

TEST_F(tManagerTest, FirstFileInListingOrderWinsASharedKey) {
  writeController("one.ini", controllerFile("V", "M", "from one"));
  writeController("two.ini", controllerFile("V", "M", "from two"));
  writeController("three.ini", controllerFile("V", "M", "from three"));
  std::vector<std::string> listed;
  tStatus listStatus;
  // The order in which a directory lists its files depends on the file system, so the test asks
  // for it instead of assuming that names come sorted.
  ListFiles((m_ControllersText + "*.ini").c_str(), listed, listStatus);
  ASSERT_EQ(listed.size(), 3u);
  const std::string firstName = listed.front().substr(listed.front().rfind('\\') + 1);

  EXPECT_EQ(list(), (tNames{{"V", "M"}}));
  tStatus status;
  cPxi1EmbeddedControllerIni* found = find("V", "M", status);
  ASSERT_NE(found, nullptr);
  // Dropping the last four characters removes ".ini": if "three.ini" is listed first, the expected
  // product is "from three".
  EXPECT_EQ(smbiosProduct(found), "from " + firstName.substr(0, firstName.size() - 4));
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(tManagerTest, SkipsFilesThatAreNoDescriptionsWithACleanStatus) {
  writeController("valid.ini", controllerFile("V", "valid"));
  writeController("wrong type.ini", controllerFile("V", "wrong type", "", "embedded"));
  writeController("no vendor.ini", "[Controller]\nType = Embedded\nModel = M\n[Embedded]\nPCISlotPath = MR00:1C\n");
  writeController("bad slot path.ini", "[Controller]\nType = Embedded\nVendor = V\nModel = bad slot\n"
                                       "[Embedded]\nPCISlotPath = nowhere\n");
  // The explicit length keeps the embedded NULs, since a plain literal would end after three
  // bytes. The eight bytes are a UTF-16 little-endian byte order mark followed by "[C]" in
  // two-byte units.
  writeController("utf16.ini", std::string("\xFF\xFE[\0C\0]\0", 8));
  writeController("empty.ini", "");
  // A directory can match the search pattern too, so a matching name alone does not make something
  // a description.
  fs::create_directory(m_Controllers / "Extra.ini");
  tStatus status;
  EXPECT_EQ(list(status), (tNames{{"V", "valid"}}));
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(tManagerTest, LoadsOnlyNamesEndingInIni) {
  // Backups of an editor carry stale data under the same key; the short-name match of "*.ini"
  // lists them on Windows, before or after the real file.
  writeController("Model A.ini", controllerFile("V", "A", "current"));
  writeController("Model A.ini~", controllerFile("V", "A", "stale"));
  writeController("Model A.ini_old", controllerFile("V", "A", "stale"));
  // This key has no proper file behind it, so loading the backup would show up as an extra list
  // entry. The two backups above share their key with "Model A.ini" and would only show through
  // the product checked at the end.
  writeController("Stale.ini~", controllerFile("V", "stale"));
  // The ending counts whatever its case, also on file systems that tell case apart.
  writeController("MODEL B.INI", controllerFile("V", "B"));
  EXPECT_EQ(list(), (tNames{{"V", "A"}, {"V", "B"}}));
  tStatus status;
  cPxi1EmbeddedControllerIni* found = find("V", "A", status);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(smbiosProduct(found), "current");
}

TEST_F(tManagerTest, EmptyDirectoryGivesAnEmptyListThenNotFound) {
  tStatus status;
  EXPECT_TRUE(list(status).empty());
  // The status comes from the file search itself, as its site shows. The lookup below turns the
  // same empty directory into "not found".
  EXPECT_EQ(status.getCode(), kStatusNoFileMatches);
  EXPECT_STREQ(status.getFile(), kFileSystemSite);

  tStatus search;
  EXPECT_EQ(find("V", "M", search), nullptr);
  EXPECT_EQ(search.getCode(), kStatusControllerNotFound);
  EXPECT_EQ(search.getLine(), 319u);
}

TEST_F(tManagerTest, MissingDirectoryFailsUntilItAppears) {
  fs::remove_all(m_Controllers);
  // The second round shows that a failed load is not remembered as an empty result: it reports the
  // search failure again, and once the directory exists the same manager loads it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    tStatus status;
    EXPECT_TRUE(list(status).empty());
    EXPECT_EQ(status.getCode(), kStatusFileSearchFailed);
    EXPECT_STREQ(status.getFile(), kFileSystemSite);
    tStatus search;
    EXPECT_EQ(find("V", "M", search), nullptr);
    EXPECT_EQ(search.getCode(), kStatusFileSearchFailed);
  }
  fs::create_directories(m_Controllers);
  writeController("a.ini", controllerFile("V", "M"));
  EXPECT_EQ(list(), (tNames{{"V", "M"}}));
}

TEST_F(tManagerTest, RefreshAddsNewKeysAndKeepsWhatWasLoaded) {
  writeController("a.ini", controllerFile("V", "A", "first"));
  EXPECT_EQ(list(), (tNames{{"V", "A"}}));
  tStatus status;
  cPxi1EmbeddedControllerIni* a = find("V", "A", status);
  ASSERT_NE(a, nullptr);

  // A rescan depends on the directory's time having changed, so the time is taken before the write
  // and the test waits for a different one. Without the wait, a write within the same clock tick
  // could go unnoticed.
  uint64_t before = directoryTime(m_ControllersText);
  writeController("b.ini", controllerFile("V", "B"));
  awaitNewDirectoryTime(m_Controllers, m_ControllersText, before);
  EXPECT_EQ(list(), (tNames{{"V", "A"}, {"V", "B"}}));

  // A deleted file keeps its description, and a changed one adds its new key only: what a
  // lookup handed out stays valid and unchanged.
  before = directoryTime(m_ControllersText);
  fs::remove(m_Controllers / "a.ini");
  writeController("b.ini", controllerFile("V", "B2"));
  writeController("c.ini", controllerFile("V", "A", "replacement"));
  awaitNewDirectoryTime(m_Controllers, m_ControllersText, before);
  // "B" stays although no file names it any more, "B2" is new, and the key in c.ini is already
  // loaded, so its "replacement" text is dropped. Pointer equality in the next check shows that
  // the object itself was kept, not rebuilt.
  EXPECT_EQ(list(), (tNames{{"V", "A"}, {"V", "B"}, {"V", "B2"}}));
  EXPECT_EQ(find("V", "A", status), a);
  EXPECT_EQ(smbiosProduct(a), "first");
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(tManagerTest, LoadedKindOutlivesItsDirectoryWithAWarning) {
  writeController("a.ini", controllerFile("V", "A"));
  EXPECT_EQ(list(), (tNames{{"V", "A"}}));
  fs::remove_all(m_Controllers);
  tStatus status;
  EXPECT_EQ(list(status), (tNames{{"V", "A"}}));
  // The code equals that of an empty directory, but here the manager itself sets it, with the
  // loaded keys still returned. A missing directory whose kind was never loaded gives
  // kStatusFileSearchFailed instead.
  EXPECT_EQ(status.getCode(), kStatusNoFileMatches);
  EXPECT_STREQ(status.getFile(), kSite);
  EXPECT_EQ(status.getLine(), 1449u);
}

// Counts the files the INI layer opens while it lives.
class tOpenCounter {
 public:
  // The table to forward to is copied before the fakes go in, otherwise they would call
  // themselves. For the same reason two counters must not be alive at once: the second would save
  // the first one's fakes, which are these same functions, and recurse without end.
  tOpenCounter() {
    saved() = m_Files.saved();
    count() = 0;
    m_Files->openReadW = [](const char16_t* path) {
      ++count();
      return saved().openReadW(path);
    };
    // Files can be opened through a wide-path read handle or through a stream, and a count of zero
    // means something only if both are watched.
    m_Files->openStream = [](const char* path, const char* mode) {
      ++count();
      return saved().openStream(path, mode);
    };
  }
  static std::atomic<int>& count() {
    static std::atomic<int> opens{0};
    return opens;
  }

 private:
  // The table the fakes forward to: a captureless fake reaches it only through a static.
  static nWinlap::tFileCalls& saved() {
    static nWinlap::tFileCalls calls;
    return calls;
  }
  nTestSupport::tCallsOverride<nWinlap::tFileCalls> m_Files{nWinlap::fileCalls()};
};

// Makes the INI layer's opens of files named "other.ini" fail, or their reads, while it lives.
enum class tOtherFault { kNone, kCannotOpen, kReadFails };
class tOtherFileFault {
 public:
  // The fakes take no captures, so the chosen fault and the failing handle live in statics shared
  // by all instances. One instance at a time is the rule. Calls that are not made to fail go to
  // the native table, not to whatever table was found.
  explicit tOtherFileFault(tOtherFault fault) {
    fault_() = fault;
    m_Files->openReadW = [](const char16_t* path) -> nWinlap::tReadHandle {
      const std::u16string text = path;
      const std::u16string name = u"other.ini";
      // The length test comes first because the subtraction is unsigned and would wrap for a path
      // shorter than nine characters, making compare throw. Only the ending is compared, so
      // "another.ini" would match as well; tests using this class should avoid such names.
      const bool other = text.size() >= name.size() && text.compare(text.size() - name.size(), name.size(), name) == 0;
      if (other && fault_() == tOtherFault::kCannotOpen) return nullptr;
      nWinlap::tReadHandle file = nWinlap::nativeFileCalls().openReadW(path);
      // Reads receive a handle and no path, so the handle is noted here for readBytes to
      // recognise.
      if (other && fault_() == tOtherFault::kReadFails) failing_() = file;
      return file;
    };
    m_Files->readBytes = [](nWinlap::tReadHandle file, void* buffer, size_t size, size_t* count) {
      // No failing file is recorded as null, so without the null test a null handle would count as
      // the failing one.
      if (file != nullptr && file == failing_()) {
        *count = 0;
        return false;
      }
      return nWinlap::nativeFileCalls().readBytes(file, buffer, size, count);
    };
    m_Files->closeRead = [](nWinlap::tReadHandle file) {
      // A later open may be given the same handle value, so the mark must go when the file closes,
      // or reads of an unrelated file would fail.
      if (file == failing_()) failing_() = nullptr;
      nWinlap::nativeFileCalls().closeRead(file);
    };
  }
  ~tOtherFileFault() { failing_() = nullptr; }
  tOtherFileFault(const tOtherFileFault&) = delete;
  tOtherFileFault& operator=(const tOtherFileFault&) = delete;

 private:
  static tOtherFault& fault_() {
    static tOtherFault fault = tOtherFault::kNone;
    return fault;
  }
  // The open "other.ini" whose reads fail.
  static nWinlap::tReadHandle& failing_() {
    static nWinlap::tReadHandle file = nullptr;
    return file;
  }
  nTestSupport::tCallsOverride<nWinlap::tFileCalls> m_Files{nWinlap::fileCalls()};
};

// A description whose bytes could not be had (it did not open, or its read failed) is no verdict
// on the file: the scan skips it and goes on, a lookup that finds its controller elsewhere
// answers, one that finds nothing fails with that file's failure and path instead of "no such
// controller", and the next lookup reads the file again although the directory did not change.
TEST_F(tManagerTest, AnUnreadableFileHidesNoOtherAndIsNoAnswerOfNone) {
  for (const tOtherFault kind : {tOtherFault::kCannotOpen, tOtherFault::kReadFails}) {
    SCOPED_TRACE(kind == tOtherFault::kReadFails ? "read fails" : "cannot be opened");
    // Each kind of fault needs a fresh start. Once the first round ends, "other" is loaded and
    // stays loaded, so the second round could no longer observe its absence.
    SetUp();
    writeController("valid.ini", controllerFile("V", "valid"));
    writeController("other.ini", controllerFile("V", "other"));
    {
      tOtherFileFault fault(kind);
      // The first attempt could fail merely because the file was just scanned. The second, with
      // the directory unchanged, shows that the failure was not stored as a verdict.
      for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        tStatus status;
        EXPECT_EQ(list(status), (tNames{{"V", "valid"}}));
        EXPECT_EQ(status.getCode(), 0);
        tStatus found;
        EXPECT_NE(find("V", "valid", found), nullptr);
        EXPECT_EQ(found.getCode(), 0);
        tStatus missing;
        EXPECT_EQ(find("V", "other", missing), nullptr);
        EXPECT_EQ(missing.getCode(), kStatusFileNotLoaded);
        EXPECT_STREQ(missing.getFile(), "pxidrivertools\\inifile\\cinifile");
        EXPECT_EQ(missing.getLine(), 153u);
        tJsonStatus unread;
        m_Manager->GetUnreadDescriptionFailure(unread);
        EXPECT_EQ(unread.getCode(), kStatusFileNotLoaded);
        // The details may be null, and constructing a std::string from a null pointer is
        // undefined.
        const std::string details = unread.getDetails() ? unread.getDetails() : "";
        EXPECT_NE(details.find("\"line\":153"), std::string::npos) << details;
        // The closing quote in the search text makes sure that the path in the JSON ends with the
        // file name.
        EXPECT_NE(details.find("other.ini\""), std::string::npos) << details;
      }
    }
    // The fault has gone out of scope by now, so the native calls are back and the file can be
    // read.
    EXPECT_EQ(list(), (tNames{{"V", "other"}, {"V", "valid"}})) << "the directory did not change, the file is read again";
    tJsonStatus none;
    m_Manager->GetUnreadDescriptionFailure(none);
    EXPECT_EQ(none.getCode(), 0) << "every file was read";
    tStatus missing;
    EXPECT_EQ(find("V", "absent", missing), nullptr);
    EXPECT_EQ(missing.getCode(), kStatusControllerNotFound);
  }
}

// A file that is invalid, not unreadable, is skipped without trace: no lookup reports it.
TEST_F(tManagerTest, AnInvalidFileIsNoUnreadFile) {
  writeController("valid.ini", controllerFile("V", "valid"));
  writeController("remote.ini", controllerFile("V", "remote", "", "Remote"));
  writeFile(m_Controllers / "utf16.ini", std::string("\xFF\xFE[\0C\0]\0", 8));
  EXPECT_EQ(list(), (tNames{{"V", "valid"}}));
  tStatus missing;
  // This file does hold the key V/remote, but it was read and rejected, so the answer is a plain
  // "not found" and no failure is kept for it. Compare the unreadable file above, whose failure
  // replaces that answer.
  EXPECT_EQ(find("V", "remote", missing), nullptr);
  EXPECT_EQ(missing.getCode(), kStatusControllerNotFound);
  tJsonStatus unread;
  m_Manager->GetUnreadDescriptionFailure(unread);
  EXPECT_EQ(unread.getCode(), 0);
}

// A description that cannot be opened (locked, say) does not keep the list of the others from
// succeeding.
TEST_F(tManagerTest, AnUnopenableFileIsSkipped) {
  writeController("valid.ini", controllerFile("V", "valid"));
  writeController("other.ini", controllerFile("V", "other"));
  tOtherFileFault fault(tOtherFault::kCannotOpen);
  tStatus status;
  EXPECT_EQ(list(status), (tNames{{"V", "valid"}}));
  EXPECT_EQ(status.getCode(), 0);
}

TEST_F(tManagerTest, UnchangedDirectoryReopensNoFile) {
  writeController("a.ini", controllerFile("V", "A"));
  writeController("b.ini", controllerFile("V", "B"));
  // This call does the first load, so that the counter created below sees only what later calls
  // open.
  ASSERT_EQ(list().size(), 2u);
  const uint64_t before = directoryTime(m_ControllersText);
  tOpenCounter opens;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list().size(), 2u);
    tStatus status;
    EXPECT_NE(find("V", "B", status), nullptr);
  }
  EXPECT_EQ(tOpenCounter::count(), 0);

  // The counter does see the opens of a refresh.
  writeController("c.ini", controllerFile("V", "C"));
  awaitNewDirectoryTime(m_Controllers, m_ControllersText, before);
  EXPECT_EQ(list().size(), 3u);
  // A refresh opens every file in the directory once, not just the new one: a.ini, b.ini and c.ini
  // make 3.
  EXPECT_EQ(tOpenCounter::count(), 3);
}

// The lookup of a pair the list has just returned skips the directory check; the other lookup
// still refreshes a changed directory, and a kind not loaded yet is loaded by either.
TEST_F(tManagerTest, ListedPairLookupDoesNotCheckTheDirectory) {
  writeController("a.ini", controllerFile("V", "A"));
  auto findListed = [&](const char* model, tStatus& status) {
    nKqPxiDriverTools_1_0::cIniFile* found = nullptr;
    m_Manager->FindListedEmbeddedController("V", model, &found, status);
    return found;
  };
  {
    tOpenCounter opens;
    tStatus status;
    EXPECT_NE(findListed("A", status), nullptr) << "loads the kind on first use";
    EXPECT_EQ(status.getCode(), 0);
    EXPECT_EQ(tOpenCounter::count(), 1);
  }
  const uint64_t before = directoryTime(m_ControllersText);
  writeController("b.ini", controllerFile("V", "B"));
  awaitNewDirectoryTime(m_Controllers, m_ControllersText, before);

  // The constructor sets the shared count back to zero, and the earlier counter has already left
  // its scope, so this one starts from the real calls.
  tOpenCounter opens;
  tStatus status;
  EXPECT_NE(findListed("A", status), nullptr);
  // The file exists and the directory's time has moved, so only the skipped check explains the
  // miss. The ordinary lookup below rescans and opens both files, hence the count of 2.
  EXPECT_EQ(findListed("B", status), nullptr) << "not loaded without the directory check";
  EXPECT_EQ(status.getCode(), kStatusControllerNotFound);
  EXPECT_EQ(tOpenCounter::count(), 0);
  tStatus refreshed;
  EXPECT_NE(find("V", "B", refreshed), nullptr);
  EXPECT_EQ(tOpenCounter::count(), 2);
}

// Chassis files of the kind without star timing need only [Chassis] Vendor and Model to be
// keyed, so one without a vendor passes its checks and then fails the whole scan.
TEST_F(tManagerTest, FailedRefreshChangesNothingAndIsRetried) {
  const fs::path chassis = directory("Chassis");
  const std::string chassisText = directoryText("Chassis");
  const std::string good = "[Chassis]\nVendor = V\nModel = %\nTriggerBusList = 0\n";
  auto chassisFile = [&](const std::string& model) {
    std::string text = good;
    // replace returns a reference to the local text, but the lambda's deduced return type is a
    // plain std::string, so the caller gets a copy.
    return text.replace(text.find('%'), 1, model);
  };
  writeFile(chassis / "a.ini", chassisFile("A"));
  tStatus first;
  m_Manager->LoadDescriptions(kChassisWithoutStarTiming, first);
  ASSERT_EQ(first.getCode(), 0);
  const auto loaded = tNames{{"V", "A"}};
  EXPECT_EQ(m_Manager->keys(kChassisWithoutStarTiming), loaded);

  // The file without a vendor must come after a good new one in listing order, so that a scan
  // that added as it went would have added that one before failing.
  const uint64_t before = directoryTime(chassisText);
  writeFile(chassis / "b.ini", chassisFile("B"));
  std::string bad;
  // Names are tried until one is listed after b.ini. With a listing sorted by name c0.ini fits at
  // once; other file systems may need more tries. Rejected candidates are removed, because a
  // leftover without a vendor would make the scan fail too early and spoil the final load.
  for (int candidate = 0; bad.empty() && candidate < 100; ++candidate) {
    const std::string name = "c" + std::to_string(candidate) + ".ini";
    writeFile(chassis / name, "[Chassis]\nModel = C\nTriggerBusList = 0\n");
    std::vector<std::string> listed;
    tStatus listStatus;
    ListFiles((chassisText + "*.ini").c_str(), listed, listStatus);
    auto position = [&](const std::string& file) {
      // A file that is not listed gets the position one past the last entry.
      return std::find(listed.begin(), listed.end(), chassisText + file) - listed.begin();
    };
    if (position(name) > position("b.ini")) {
      bad = name;
    } else {
      fs::remove(chassis / name);
    }
  }
  ASSERT_FALSE(bad.empty());
  awaitNewDirectoryTime(chassis, chassisText, before);
  // Trying twice shows that the failed scan did not record the directory as up to date. In both
  // rounds the good "B" must stay out, although it was read before the failure.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    tStatus status;
    m_Manager->LoadDescriptions(kChassisWithoutStarTiming, status);
    EXPECT_EQ(status.getCode(), kStatusKeyNotFound);
    EXPECT_EQ(m_Manager->keys(kChassisWithoutStarTiming), loaded);
  }

  // Mended in place, which leaves the directory's time as it is: the retry still sees it.
  writeFile(chassis / bad, chassisFile("C"));
  tStatus status;
  m_Manager->LoadDescriptions(kChassisWithoutStarTiming, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(m_Manager->keys(kChassisWithoutStarTiming), (tNames{{"V", "A"}, {"V", "B"}, {"V", "C"}}));
}

// Both PXIe kinds scan the same directory and are told apart by ModuleStyle. A file of the other
// kind is skipped without leaving a status.
TEST_F(tManagerTest, KindsSharingADirectoryTakeTheirOwnFiles) {
  const fs::path modules = directory("PXIe System Modules");
  writeFile(modules / "embedded.ini",
            "[ModuleParams]\nModuleStyle = Embedded\n[ModuleId]\nVendor = V\nModel = E\n");
  writeFile(modules / "remote.ini",
            "[ModuleParams]\nModuleStyle = Remote\n[ModuleId]\nVendor = V\nModel = R\n"
            "[UpstreamPort]\nTraversalMap = 0\n");
  writeController("controller.ini", controllerFile("V", "C"));
  tStatus status;
  m_Manager->LoadDescriptions(kPxieEmbeddedController, status);
  m_Manager->LoadDescriptions(kPxieRemoteController, status);
  m_Manager->LoadDescriptions(kPxiEmbeddedController, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(m_Manager->keys(kPxieEmbeddedController), (tNames{{"V", "E"}}));
  EXPECT_EQ(m_Manager->keys(kPxieRemoteController), (tNames{{"V", "R"}}));
  EXPECT_EQ(m_Manager->keys(kPxiEmbeddedController), (tNames{{"V", "C"}}));
}

TEST_F(tManagerTest, ChassisFilesGoToTheKindOfTheirStarTiming) {
  // The lines show the order of the checks. With star timing, a missing StarSystemTimingSetList
  // fails first (1250), then a missing TriggerBusList (1265). Without it, the presence of
  // StarSystemTimingSetList fails first (1283), then a missing TriggerBusList (1298). So "star
  // timing only" fits neither kind.
  static const struct {
    const char* name;
    const char* keys;
    int32_t withStar;     // status of CreateDescription as kChassisWithStarTiming
    uint32_t withLine;
    int32_t withoutStar;  // and as kChassisWithoutStarTiming
    uint32_t withoutLine;
  } cases[] = {
      {"both", "StarSystemTimingSetList = 1\nTriggerBusList = 0\n", 0, 0, kStatusUnknownKind, 1283},
      {"trigger bus only", "TriggerBusList = 0\n", kStatusUnknownKind, 1250, 0, 0},
      {"star timing only", "StarSystemTimingSetList = 1\n", kStatusUnknownKind, 1265, kStatusUnknownKind, 1283},
      {"neither", "", kStatusUnknownKind, 1250, kStatusUnknownKind, 1298},
  };
  const fs::path chassis = directory("Chassis");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(chassis / fs::u8path(std::string(c.name) + ".ini"),
              std::string("[Chassis]\nVendor = V\nModel = ") + c.name + "\n" + c.keys);
    const std::string path = directoryText("Chassis") + c.name + ".ini";
    for (const auto& [kind, code, line] : {std::make_tuple(kChassisWithStarTiming, c.withStar, c.withLine),
                                           std::make_tuple(kChassisWithoutStarTiming, c.withoutStar, c.withoutLine)}) {
      std::shared_ptr<iPxiDeviceIni> description;
      tStatus status;
      m_Manager->CreateDescription(kind, path.c_str(), description, status);
      EXPECT_EQ(status.getCode(), code) << "kind " << kind;
      if (code != 0) {
        EXPECT_STREQ(status.getFile(), kSite);
        EXPECT_EQ(status.getLine(), line);
      }
      // The object is returned even when the file fails its kind's checks, so callers must go by
      // the status and not by the pointer. A value that is no creatable kind, tested below, leaves
      // it null.
      ASSERT_NE(description, nullptr);
    }
  }
  tStatus status;
  m_Manager->LoadDescriptions(kChassisWithStarTiming, status);
  m_Manager->LoadDescriptions(kChassisWithoutStarTiming, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(m_Manager->keys(kChassisWithStarTiming), (tNames{{"V", "both"}}));
  EXPECT_EQ(m_Manager->keys(kChassisWithoutStarTiming), (tNames{{"V", "trigger bus only"}}));
}

TEST_F(tManagerTest, ValuesThatAreNoCreatableKind) {
  writeController("a.ini", controllerFile("V", "A"));
  const std::string path = m_ControllersText + "a.ini";
  for (int32_t value : {0x300, 0x1, 0x4, 0x8, 0x20, 0x0, 0x1000, -1}) {
    SCOPED_TRACE(value);
    std::shared_ptr<iPxiDeviceIni> description;
    tStatus status;
    m_Manager->CreateDescription(tDeviceKind(value), path.c_str(), description, status);
    EXPECT_EQ(status.getCode(), kStatusUnknownKind);
    EXPECT_STREQ(status.getFile(), kSite);
    EXPECT_EQ(status.getLine(), 1186u);
    EXPECT_EQ(description, nullptr);
  }
  // A value that names no directory fails before any scan.
  tStatus status;
  m_Manager->LoadDescriptions(tDeviceKind(0x4), status);
  EXPECT_EQ(status.getCode(), kStatusUnknownKind);
  EXPECT_EQ(status.getLine(), 790u);
  EXPECT_EQ(m_Manager->GetLoadedDescriptions(tDeviceKind(0x4)), nullptr);
}

TEST_F(tManagerTest, ConcurrentLookupsWhileTheDirectoryGrows) {
  constexpr int kFiles = 40;
  // The readers only raise a flag, which the main thread checks once they have been joined.
  std::atomic<bool> failed{false};
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    // The threads use the test's locals by reference, so they must be joined before it returns. An
    // ASSERT between here and the join could leave early and destroy joinable threads, which ends
    // the process.
    readers.emplace_back([&] {
      while (!done) {
        cDeviceDbManager::tControllerNames names;
        tStatus status;
        m_Manager->GetEmbeddedControllerList(names, status);
        // Only errors count: the directory starts out empty, and a list made then carries the
        // no-match status.
        if (status.isError()) failed = true;
        for (const auto& name : names) {
          nKqPxiDriverTools_1_0::cIniFile* found = nullptr;
          tStatus search;
          m_Manager->FindEmbeddedController(name.first, name.second, &found, search);
          // Loaded keys are never dropped, so a name that was just listed must be found even if
          // another thread refreshes in between.
          if (search.isError() || found == nullptr) failed = true;
        }
      }
    });
  }
  for (int i = 0; i < kFiles; ++i) {
    writeController("c" + std::to_string(i) + ".ini", controllerFile("V", "M" + std::to_string(1000 + i)));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const uint64_t before = directoryTime(m_ControllersText);
  // A reader may have scanned a file after it was created but before its text was in, and filling
  // it does not change the directory's time. Moving that time once more after the last write makes
  // the final list rescan, so that all 40 keys appear.
  awaitNewDirectoryTime(m_Controllers, m_ControllersText, before);
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_FALSE(failed);
  EXPECT_EQ(list().size(), size_t(kFiles));
}

TEST(cDeviceDbManager, CreatedOverAnErrorHasNoLockAndRefusesLookups) {
  tStatus creation;
  creation.set(-1, "elsewhere", 1);
  cDeviceDbManager manager(creation);
  // The constructor leaves an error that is already in the status as it was. The manager it makes
  // still answers calls, but with an error of its own.
  EXPECT_EQ(creation.getCode(), -1);

  cDeviceDbManager::tControllerNames names;
  tStatus status;
  manager.GetEmbeddedControllerList(names, status);
  EXPECT_EQ(status.getCode(), kStatusUnexpectedFailure);
  nKqPxiDriverTools_1_0::cIniFile* found = nullptr;
  tStatus search;
  manager.FindEmbeddedController("V", "M", &found, search);
  EXPECT_EQ(search.getCode(), kStatusUnexpectedFailure);
  EXPECT_EQ(found, nullptr);
}

TEST(cDeviceDbManager, LookupsDoNothingOnAnErrorOrWithoutOutPointer) {
  tStatus creation;
  cDeviceDbManager manager(creation);
  tStatus status;
  // An error that comes in stops both calls: code and site stay those of the first failure, and
  // nothing is appended or found.
  status.set(-7, "elsewhere", 3);
  cDeviceDbManager::tControllerNames names;
  manager.GetEmbeddedControllerList(names, status);
  nKqPxiDriverTools_1_0::cIniFile* found = nullptr;
  manager.FindEmbeddedController("V", "M", &found, status);
  EXPECT_EQ(status.getCode(), -7);
  EXPECT_STREQ(status.getFile(), "elsewhere");
  EXPECT_TRUE(names.empty());

  tStatus noOut;
  // A null out pointer is accepted and leaves the status at 0, so a zero status alone does not
  // prove that the controller exists.
  manager.FindEmbeddedController("V", "M", nullptr, noOut);
  EXPECT_EQ(noOut.getCode(), 0);
}

}  // namespace
}  // namespace nDbTest
}  // namespace nKqTalvoren_16_2
