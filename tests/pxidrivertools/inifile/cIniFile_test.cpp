// The INI file class: opening by either path, case-sensitive lookups, sections, saving with
// its timestamp check, clearing, and the change check.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "cIniFileTestSupport.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace nIniTest;
using nKqPxiDriverTools_1_0::GetOversizedFileDetails;
using nKqPxiDriverTools_1_0::IsUnreadFileFailure;
using nKqPxiDriverTools_1_0::kIniFileMaxBytes;

// Takes cIniFile through its life on real files in a scratch directory: opening, looking up and
// changing sections, saving, clearing and asking whether the file has changed. Most tests start
// with the fixture's open helper, which writes the text and loads it, and then compare each status
// with a code and a site line. Where a disk would have to misbehave, tFileCallsOverride swaps
// single file calls for ones that fail or report a fixed time, and the replacements hand the rest
// to the native calls. Outputs are often seeded first, to show whether a call appends, overwrites
// or leaves them alone.
TEST_F(tIniFileTest, OpenRefusesMissingPaths) {
  cIniFile file;
  tStatus narrow;
  file.Open("", 0, narrow);
  EXPECT_TRUE(hasStatus(narrow, kStatusMissingPath, 99));
  tStatus none;
  // The cast picks the overload; a bare nullptr would fit both the narrow and the wide path.
  file.Open(static_cast<const char*>(nullptr), 0, none);
  EXPECT_TRUE(hasStatus(none, kStatusMissingPath, 99));
  tStatus wide;
  file.Open(static_cast<const char16_t*>(nullptr), 0, wide);
  EXPECT_TRUE(hasStatus(wide, kStatusMissingPath, 60));
  tStatus emptyWide;
  file.Open(u"", 0, emptyWide);
  EXPECT_TRUE(hasStatus(emptyWide, kStatusMissingPath, 60));
}

// The object stays usable after the failure: HasKey answers false without an error, and GetString
// reports a missing key and leaves its output alone.
TEST_F(tIniFileTest, MissingFileLeavesAnEmptyDocument) {
  cIniFile file;
  tStatus status;
  file.Open(path("missing.ini").c_str(), 0, status);
  EXPECT_TRUE(hasStatus(status, kStatusFileNotLoaded, 153));
  tStatus after;
  EXPECT_FALSE(file.HasKey("S", "k", after));
  EXPECT_TRUE(hasStatus(after, 0, 0));
  std::string value = "seed";
  file.GetString("S", "k", value, after);
  EXPECT_TRUE(hasStatus(after, kStatusKeyNotFound, 554));
  EXPECT_EQ(value, "seed");
}

TEST_F(tIniFileTest, OpensByEitherPathAndKeepsBoth) {
  // The accented letter and the euro sign take two and three bytes in UTF-8, so a path that was
  // not converted properly would not match.
  const std::string name = "contr\xC3\xB4leur \xE2\x82\xAC.ini";
  writeBytes(path(name), "[Controller]\r\nType = \"Embedded\"\r\n");
  for (const bool byWidePath : {false, true}) {
    cIniFile file;
    tStatus status;
    if (byWidePath) file.Open(m_Directory.fileW(name).c_str(), 0, status);
    else file.Open(path(name).c_str(), 0, status);
    ASSERT_TRUE(hasStatus(status, 0, 0));
    std::string type, narrow;
    std::u16string wide;
    file.GetString("Controller", "Type", type, status);
    // Whichever form was given to Open, both getters must return the full path in their own form.
    file.GetPath(narrow, status);
    file.GetPathW(wide, status);
    EXPECT_TRUE(hasStatus(status, 0, 0));
    EXPECT_EQ(type, "Embedded");
    EXPECT_EQ(narrow, path(name));
    EXPECT_EQ(wide, m_Directory.fileW(name));
  }
}

TEST_F(tIniFileTest, WideOpenGoesThroughTheNarrowOverride) {
  struct tRecordingFile : cIniFile {
    using cIniFile::Open;
    // Overriding one overload hides the other in the derived class, so the using declaration above
    // is needed for the wide call further down to compile.
    void Open(const char* path, uint32_t flags, tStatus& status) override {
      m_Seen = path;
      m_Flags = flags;
      // The qualified name calls the base class directly; an unqualified call would come back to
      // this override without end.
      cIniFile::Open(path, flags, status);
    }
    std::string m_Seen;
    uint32_t m_Flags = 0;
  };
  writeBytes(path("\xC3\xA9.ini"), "[S]\nk=1\n");
  tRecordingFile file;
  tStatus status;
  // Called with a wide path, yet the narrow override must record the UTF-8 path and the flags
  // unchanged, so a derived class needs to override only the narrow form.
  file.Open(m_Directory.fileW("\xC3\xA9.ini").c_str(), 0x5, status);
  EXPECT_TRUE(hasStatus(status, 0, 0));
  EXPECT_EQ(file.m_Seen, path("\xC3\xA9.ini"));
  EXPECT_EQ(file.m_Flags, 0x5u);
  EXPECT_TRUE(file.HasKey("S", "k", status));
}

TEST_F(tIniFileTest, PathThatDoesNotConvertIsNotLoaded) {
  cIniFile file;
  // A good file is opened first, so that there is an old path which could wrongly remain.
  ASSERT_TRUE(hasStatus(open(file, "[S]\nk=1\n"), 0, 0));
  tStatus status;
  // C3 starts a two-byte UTF-8 sequence, but 28 is no continuation byte, so the path cannot be
  // converted to its wide form.
  file.Open("bad \xC3\x28 path.ini", 0, status);
  EXPECT_EQ(status.getCode(), kStatusBadText);
  std::u16string wide = u"seed";
  // The status still holds the error from Open, and the getter overwrites the seed all the same.
  file.GetPathW(wide, status);
  EXPECT_EQ(wide, u"") << "the old path must not stay behind";
}

TEST_F(tIniFileTest, NamesAreComparedExactly) {
  cIniFile file;
  // Blanks around names in the file are dropped on reading, so "[ Spaced ]" is found as "Spaced".
  // The name asked for is not trimmed: " Controller" finds nothing.
  ASSERT_TRUE(hasStatus(open(file, "[Controller]\nType=Embedded\n[ Spaced ]\nKey =v\n"), 0, 0));
  tStatus status;
  EXPECT_TRUE(file.HasSection("Controller", status));
  EXPECT_FALSE(file.HasSection("controller", status));
  EXPECT_FALSE(file.HasSection(" Controller", status));
  EXPECT_TRUE(file.HasSection("Spaced", status));
  EXPECT_TRUE(file.HasKey("Controller", "Type", status));
  EXPECT_FALSE(file.HasKey("Controller", "type", status));
  EXPECT_FALSE(file.HasKey("controller", "Type", status));
  EXPECT_TRUE(file.HasKey("Spaced", "Key", status));
  EXPECT_TRUE(hasStatus(status, 0, 0));
}

TEST_F(tIniFileTest, SectionNamesRemovalAndRenaming) {
  cIniFile file;
  ASSERT_TRUE(hasStatus(open(file, "[A]\na=1\nb=2\n[B]\nc=3\n[C]\nd=4\n"), 0, 0));
  tStatus status;
  // The seed stays in front, so the names are appended in file order; a caller that reuses its
  // vector has to clear it.
  tStringVector names = {"seed"};
  file.GetSectionNames(names, status);
  EXPECT_EQ(names, (tStringVector{"seed", "A", "B", "C"}));

  file.RemoveKey("A", "a", status);
  EXPECT_FALSE(file.HasKey("A", "a", status));
  EXPECT_TRUE(file.HasKey("A", "b", status));
  tStatus missingKey;
  file.RemoveKey("A", "a", missingKey);
  EXPECT_TRUE(hasStatus(missingKey, kStatusKeyNotFound, 409));
  tStatus missingSection;
  // RemoveKey does not tell a missing section from a missing key: both give the same code and
  // line.
  file.RemoveKey("Z", "a", missingSection);
  EXPECT_TRUE(hasStatus(missingSection, kStatusKeyNotFound, 409));

  // Renaming makes two sections named A; removal takes the first, and the cached lookup of
  // the removed section must not survive it.
  file.RenameSection("C", "  A  ", status);
  EXPECT_TRUE(file.HasSection("A", status));
  // Before this call the sections are A with b, B, and A with d. Removing the first leaves the
  // renamed one, which is why "d" is found under "A" next.
  file.RemoveSection("A", status);
  EXPECT_TRUE(hasStatus(status, 0, 0));
  std::string value;
  file.GetString("A", "d", value, status);
  EXPECT_EQ(value, "4");
  file.RemoveSection("A", status);
  EXPECT_FALSE(file.HasSection("A", status));
  EXPECT_TRUE(hasStatus(status, 0, 0));
  names.clear();
  file.GetSectionNames(names, status);
  EXPECT_EQ(names, tStringVector{"B"});

  tStatus notFound;
  file.RemoveSection("A", notFound);
  EXPECT_TRUE(hasStatus(notFound, kStatusSectionNotFound, 455));
  tStatus renameMissing;
  file.RenameSection("A", "X", renameMissing);
  EXPECT_TRUE(hasStatus(renameMissing, kStatusSectionNotFound, 503));
}

TEST_F(tIniFileTest, SaveWritesSpacedQuotedTextThroughSafeReplacement) {
  cIniFile file;
  // The comment line is there to be lost: the expected text after Save does not contain it, so
  // saving does not preserve comments.
  ASSERT_TRUE(hasStatus(open(file, "; comment\n[S]\nplain=1\nquoted=\"two\"\n"), 0, 0));
  tStatus status;
  // A text of 300 characters stays on one line in a document that was opened; after Clear, long
  // texts are split, as a later test shows.
  file.SetString("S", "long", std::string(300, 'x').c_str(), status);
  file.SetU32("T", "n", 7, status);
  file.Save(status);
  ASSERT_TRUE(hasStatus(status, 0, 0));
  EXPECT_EQ(readBytes(path()), "[S]\r\nplain = 1\r\nquoted = \"two\"\r\nlong = \"" + std::string(300, 'x') +
                                   "\"\r\n\r\n[T]\r\nn = 7\r\n");
  EXPECT_EQ(m_Directory.entries(), std::vector<std::string>{"file.ini"});

  // Written through a temporary file: a failed write keeps the file as it was.
  tFileCallsOverride calls;
  // Only the temporary file of a safe write is caught, by its "wb" mode and the "ini$$" in its
  // name; other opens go to the native call.
  calls.calls().openStream = [](const char* path, const char* mode) -> std::FILE* {
    if (std::strcmp(mode, "wb") != 0 || std::strstr(path, "ini$$") == nullptr) {
      return nWinlap::nativeFileCalls().openStream(path, mode);
    }
    // The temporary file is created and then handed back opened for reading only. The open thus
    // succeeds and the failure comes from the writing itself.
    std::FILE* created = nWinlap::nativeFileCalls().openStream(path, "wb");
    if (created != nullptr) std::fclose(created);
    return nWinlap::nativeFileCalls().openStream(path, "rb");
  };
  const std::string before = readBytes(path());
  // The changed value makes a lost write visible: if the file had been replaced, it would hold n =
  // 8 and differ from the bytes read before.
  file.SetU32("T", "n", 8, status);
  tStatus failed;
  file.Save(failed);
  EXPECT_TRUE(hasStatus(failed, kStatusWriteFailed, 231));
  EXPECT_EQ(readBytes(path()), before);
  // The temporary file must be gone after the failure too, not only after a successful save.
  EXPECT_EQ(m_Directory.entries(), std::vector<std::string>{"file.ini"});
}

// File calls that report one fixed time for every file and count the moves of safe writes.
int g_Moves;
// The native call still decides whether the file exists; only the reported time is replaced. The
// wide form and the one for an open handle return the same constant, so the time looks unmoved
// whichever way it is asked for.
bool fixedTime(const char* path, uint64_t* time) {
  uint64_t ignored;
  if (!nWinlap::nativeFileCalls().findFile(path, &ignored)) return false;
  *time = 1234567;
  return true;
}
bool fixedTimeW(const char16_t* path, uint64_t* time) {
  uint64_t ignored;
  if (!nWinlap::nativeFileCalls().findFileW(path, &ignored)) return false;
  *time = 1234567;
  return true;
}
bool fixedReadTime(nWinlap::tReadHandle file, uint64_t* size, uint64_t* time) {
  if (!nWinlap::nativeFileCalls().describeRead(file, size, time)) return false;
  *time = 1234567;
  return true;
}
// Counts and then really moves the file, so g_Moves tells how many times Save replaced its target.
bool countMove(const char* from, const char* to) {
  ++g_Moves;
  return nWinlap::nativeFileCalls().replaceByMove(from, to);
}

TEST_F(tIniFileTest, SaveVerifiesThatTheTimestampMoved) {
  tFileCallsOverride calls;
  calls.calls().replaceByMove = countMove;
  writeBytes(path(), "[S]\nk=1\n");
  std::filesystem::last_write_time(std::filesystem::u8path(path()),
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(48));
  for (const bool verify : {false, true}) {
    cIniFile file;
    tStatus status;
    file.Open(path().c_str(), 0, status);
    // Checking the timestamp is off until it is asked for, and the setter returns the value just
    // set.
    EXPECT_FALSE(file.GetVerifyTimestamp());
    EXPECT_EQ(file.SetVerifyTimestamp(verify), verify);
    EXPECT_EQ(file.GetVerifyTimestamp(), verify);
    // The counter is global and has to be reset before each Save that is measured.
    g_Moves = 0;
    file.Save(status);
    EXPECT_TRUE(hasStatus(status, 0, 0));
    EXPECT_EQ(g_Moves, 1) << "verify " << verify;
  }

  // A file system whose time stamps never move: five writes, then the failure.
  calls.calls().findFile = fixedTime;
  calls.calls().findFileW = fixedTimeW;
  calls.calls().describeRead = fixedReadTime;
  cIniFile file;
  tStatus status;
  file.Open(path().c_str(), 0, status);
  file.SetVerifyTimestamp(true);
  g_Moves = 0;
  file.Save(status);
  EXPECT_TRUE(hasStatus(status, kStatusWriteFailed, 242));
  EXPECT_EQ(g_Moves, 5);
  file.SetVerifyTimestamp(false);
  g_Moves = 0;
  tStatus unverified;
  // With the check off, the same unmoving time does not matter: one move and no error.
  file.Save(unverified);
  EXPECT_TRUE(hasStatus(unverified, 0, 0));
  EXPECT_EQ(g_Moves, 1);
}

TEST_F(tIniFileTest, ReadOnlyRefusesChangesButSaves) {
  cIniFile file;
  ASSERT_TRUE(hasStatus(open(file, "; dropped when saved\n[S]\nk=1\n", nKqPxiDriverTools_1_0::kIniFileReadOnly), 0, 0));
  tStatus refused;
  file.SetString("S", "k", "2", refused);
  EXPECT_TRUE(hasStatus(refused, kStatusIniReadOnly, 591));
  tStatus status;
  std::string value;
  file.GetString("S", "k", value, status);
  EXPECT_EQ(value, "1");
  file.Save(status);
  EXPECT_TRUE(hasStatus(status, 0, 0));
  EXPECT_EQ(readBytes(path()), "[S]\r\nk = 1\r\n");
}

TEST_F(tIniFileTest, ClearGivesAnEmptyDocumentWithEngineDefaults) {
  cIniFile file;
  ASSERT_TRUE(hasStatus(open(file, "[S]\nk=1\n", nKqPxiDriverTools_1_0::kIniFileReadOnly), 0, 0));
  tStatus status;
  // Clearing is allowed on a read-only object although setting a value is not, and the flag
  // outlives it.
  file.Clear(status);
  EXPECT_TRUE(hasStatus(status, 0, 0));
  EXPECT_FALSE(file.HasSection("S", status));
  tStringVector names;
  file.GetSectionNames(names, status);
  EXPECT_TRUE(names.empty());
  file.SetString("S", "k", "x", status);
  EXPECT_TRUE(hasStatus(status, kStatusIniReadOnly, 591)) << "Clear keeps the read-only flag";

  cIniFile writable;
  ASSERT_TRUE(hasStatus(open(writable, "[S]\nk=1\n", 0, "writable.ini"), 0, 0));
  tStatus ok;
  writable.Clear(ok);
  // After Clear a text of 100 characters is split over numbered keys such as "Key Line0001". This
  // is why the setters refuse keys that end in " Line" and a number.
  writable.SetString("Section", "Key", std::string(100, 'v').c_str(), ok);
  EXPECT_TRUE(writable.HasKey("SECTION", " key ", ok)) << "names compared without case after Clear";
  writable.Save(ok);
  EXPECT_TRUE(hasStatus(ok, 0, 0));
  const std::string text = readBytes(path("writable.ini"));
  // The 33 characters compared are the 11 of the header line and the first 22 of the key line. How
  // long each piece gets is not fixed here.
  EXPECT_EQ(text.substr(0, 17 + 16), "[Section]\r\nKey Line0001 = \"vvvvvv");
  std::string path;
  writable.GetPath(path, ok);
  // The local string hides the fixture's path method, hence the explicit this. Clear empties the
  // document but keeps the path, which is what allowed the Save above.
  EXPECT_EQ(path, this->path("writable.ini"));
}

TEST_F(tIniFileTest, HasFileChangedUntilSavedAndAgainWhenTheFileIsTouchedOrRemoved) {
  cIniFile file;
  tStatus status;
  // An object that was never opened has no file to compare with, so it answers false and reports
  // an error; the false alone does not mean unchanged.
  EXPECT_FALSE(file.HasFileChanged(status));
  EXPECT_TRUE(hasStatus(status, kStatusUnexpectedFailure, 1340));
  tStatus held;
  held.set(-1, "elsewhere", 1);
  ASSERT_TRUE(hasStatus(open(file, "[S]\nk=1\n"), 0, 0));
  EXPECT_TRUE(file.HasFileChanged(held)) << "not saved yet, and the held error does not matter";
  tStatus ok;
  // Saving sets the state that later checks compare with. Opening alone does not, so a file that
  // was only read counts as changed.
  file.Save(ok);
  ASSERT_TRUE(hasStatus(ok, 0, 0));
  EXPECT_FALSE(file.HasFileChanged(ok));
  // A whole hour ahead, so the difference does not depend on how finely the file system keeps
  // time.
  std::filesystem::last_write_time(std::filesystem::u8path(path()),
                                   std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
  EXPECT_TRUE(file.HasFileChanged(ok));
  std::filesystem::remove(std::filesystem::u8path(path()));
  // A file that has disappeared counts as changed and is not an error.
  EXPECT_TRUE(file.HasFileChanged(ok));
  EXPECT_TRUE(hasStatus(ok, 0, 0));
}

// Files above 1 MiB are refused unread, with their size and the limit in the status; a file of
// exactly 1 MiB is read. The padding is a comment, so the key comes last either way.
TEST_F(tIniFileTest, FilesAboveOneMebibyteAreRefusedWithTheirSize) {
  const std::string head = "[S]\n;";
  const std::string tail = "\nk=1\n";
  // Head and tail take 5 bytes each, which leaves 1048566 bytes of padding to reach exactly
  // 1048576. As "k" comes after the padding, finding it shows that the file was read to its end.
  const std::string exact = head + std::string(kIniFileMaxBytes - head.size() - tail.size(), 'p') + tail;
  ASSERT_EQ(exact.size(), 1048576u);
  cIniFile file;
  ASSERT_TRUE(hasStatus(open(file, exact), 0, 0));
  tStatus status;
  EXPECT_TRUE(file.HasKey("S", "k", status));
  uint64_t size = 0;
  uint64_t limit = 0;
  EXPECT_FALSE(GetOversizedFileDetails(status, &size, &limit));

  for (const uint64_t extra : {1ull, 5000000ull}) {
    SCOPED_TRACE(extra);
    // The extra blanks give sizes of 1048577 and 6048576, one just past the limit and one far
    // beyond it.
    tStatus refused = open(file, exact + std::string(extra, ' '));
    ASSERT_TRUE(hasStatus(refused, kStatusFileNotLoaded, 153));
    ASSERT_TRUE(GetOversizedFileDetails(refused, &size, &limit));
    EXPECT_EQ(size, 1048576u + extra);
    EXPECT_EQ(limit, 1048576u);
    // The details survive the merge into a caller's status.
    tStatus caller;
    caller.merge(refused);
    ASSERT_TRUE(GetOversizedFileDetails(caller, &size, &limit));
    EXPECT_EQ(size, 1048576u + extra);
    tStatus lookup;
    // The same object held this key from the earlier load, so the refusal must also drop the old
    // document.
    EXPECT_FALSE(file.HasKey("S", "k", lookup)) << "nothing of the file was read";
    EXPECT_TRUE(hasStatus(lookup, 0, 0));
  }

  // Another reason for -313316 carries no size.
  tStatus missing;
  file.Open(path("missing.ini").c_str(), 0, missing);
  ASSERT_TRUE(hasStatus(missing, kStatusFileNotLoaded, 153));
  EXPECT_FALSE(GetOversizedFileDetails(missing, &size, &limit));
}

// Reads of an opened file that fail, as a device that goes away does.
bool failingRead(nWinlap::tReadHandle, void*, size_t, size_t* count) {
  *count = 0;
  return false;
}

// A file that opens but whose read fails part way keeps the code -313316 of a bad file, and says
// in the status that it was a failed read: callers must not take it as a verdict on the file.
TEST_F(tIniFileTest, AFailedReadOfAnOpenedFileIsToldApart) {
  writeBytes(path(), "[S]\nk=1\n");
  // The length is given because the text contains zero bytes; without it the string would end
  // after "[". FF FE is the byte order mark of little-endian UTF-16.
  writeBytes(path("utf16.ini"), std::string("\xFF\xFE[\0S\0]\0", 8));
  using tOpen = nWinlap::tReadHandle (*)(const char16_t*);
  using tDescribe = bool (*)(nWinlap::tReadHandle, uint64_t*, uint64_t*);
  using tReadBytes = bool (*)(nWinlap::tReadHandle, void*, size_t, size_t*);
  const tOpen refused = [](const char16_t*) -> nWinlap::tReadHandle { return nullptr; };
  const tDescribe unknownSize = [](nWinlap::tReadHandle, uint64_t*, uint64_t*) { return false; };
  const struct {
    const char* name;
    std::string file;
    tOpen open;
    tDescribe describe;
    tReadBytes read;
    // True only where the file was opened and reading its bytes failed. A file that is missing,
    // cannot be opened or has a refused encoding shares the code and line but not the mark.
    bool unread;
  } cases[] = {
      {"read of the whole file fails", "file.ini", nullptr, nullptr, failingRead, true},
      {"size unknown, the read as it comes fails", "file.ini", nullptr, unknownSize, failingRead, true},
      {"cannot be opened", "file.ini", refused, nullptr, nullptr, false},
      {"missing", "missing.ini", nullptr, nullptr, nullptr, false},
      {"refused encoding", "utf16.ini", nullptr, nullptr, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tFileCallsOverride override;
    // A null entry in the table leaves that file call as it is.
    if (c.open != nullptr) override.calls().openReadW = c.open;
    if (c.describe != nullptr) override.calls().describeRead = c.describe;
    if (c.read != nullptr) override.calls().readBytes = c.read;
    cIniFile file;
    tStatus status;
    file.Open(path(c.file).c_str(), 0, status);
    ASSERT_TRUE(hasStatus(status, kStatusFileNotLoaded, 153));
    EXPECT_EQ(IsUnreadFileFailure(status), c.unread);
    tStatus caller;
    caller.merge(status);
    EXPECT_EQ(IsUnreadFileFailure(caller), c.unread) << "the mark survives the merge into a caller's status";
  }
  uint64_t size = 0;
  uint64_t limit = 0;
  tStatus plain;
  // The code alone does not carry the mark: a status set by hand with the same code is not taken
  // for a failed read.
  plain.set(kStatusFileNotLoaded, "x", 1);
  EXPECT_FALSE(IsUnreadFileFailure(plain));
  cIniFile file;
  tStatus large = open(file, std::string(kIniFileMaxBytes + 1, ' '));
  ASSERT_TRUE(GetOversizedFileDetails(large, &size, &limit));
  // The two details exclude each other here: a file refused for its size carries that size but
  // does not count as a failed read.
  EXPECT_FALSE(IsUnreadFileFailure(large));
}

}  // namespace
}  // namespace nKqTalvoren_16_2
