// Writing documents to files: direct and safe replacement, temporary names, and what is left
// on disk after each kind of failure.
#include <cstring>

#include "iniFileTestSupport.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace nIniTest;

// Runs iniDocWriteFile against a scratch directory and checks the target's bytes, the directory's
// entries, and the path and time stored in the document. The flag sets here choose between writing
// in place and going through a temporary file that is then moved over the target. The fixture
// routes file creation and moves through recorders, and single tests replace further calls to
// force a failure at a chosen step. A failed safe write must leave the old text and no temporary
// file; a successful one leaves just the target.
constexpr uint32_t kDirect = kIniWriteSpacedEquals;
constexpr uint32_t kSafeUnique = kIniWriteSafeReplace | kIniWriteUniqueTempName | kIniWriteSpacedEquals;
constexpr uint32_t kSafeDerived = kIniWriteSafeReplace | kIniWriteSpacedEquals;

// Differs from kNewText in section, key and value, so a comparison tells an untouched target from
// a replaced one.
const char kOldText[] = "[Old]\r\nkept = 1\r\n";
// The exact output for the document built by newTextDocument; it holds only while the flag sets
// include kIniWriteSpacedEquals.
const char kNewText[] = "[S]\r\nk = \"v\"\r\n";

tDocument newTextDocument(uint32_t writeFlags) {
  tDocument document = newDocument();
  EXPECT_EQ(iniSetValue(document.get(), "S", "k", "v", kIniDoubleQuote), 1);
  document->writeFlags = writeFlags;
  return document;
}

// What the overridden file calls saw.
std::vector<std::string> g_Created;
std::vector<std::string> g_Moves;
// The recorders are free functions without access to the fixture, so their results live at
// namespace scope.
int g_DiskFlushes;

nWinlap::tCreateNewResult recordCreate(const char* path, uint32_t* error) {
  // Noted before the attempt, so names that turn out to be taken are listed as well.
  g_Created.push_back(path);
  // Goes to the native calls and not to the overridden set, which would lead back into this
  // function.
  return nWinlap::nativeFileCalls().createNewFile(path, error);
}
bool recordMove(const char* from, const char* to) {
  g_Moves.push_back(std::string(from) + " -> " + to);
  return nWinlap::nativeFileCalls().replaceByMove(from, to);
}
// A stream for writing whose writes all fail: the file is created, then opened for reading.
std::FILE* refuseWrites(const char* path, const char* mode) {
  if (std::strcmp(mode, "wb") != 0) return nWinlap::nativeFileCalls().openStream(path, mode);
  // Opening with "wb" creates the file or empties an existing one, just as a real open for writing
  // does, so a test sees that damage if the engine opens the wrong file.
  std::FILE* created = nWinlap::nativeFileCalls().openStream(path, "wb");
  if (created == nullptr) return nullptr;
  std::fclose(created);
  // The caller gets a valid stream, so the failure shows up at writing or flushing and not at
  // opening.
  return nWinlap::nativeFileCalls().openStream(path, "rb");
}

class tWriteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The records outlive a test when several run in one process, so each test starts by emptying
    // them.
    g_Created.clear();
    g_Moves.clear();
    g_DiskFlushes = 0;
    m_Calls.calls().createNewFile = recordCreate;
    m_Calls.calls().replaceByMove = recordMove;
  }
  tFileCallsOverride m_Calls;
  // Named after the running test, so that tests do not see each other's files.
  tScratchDirectory m_Directory{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

TEST_F(tWriteFileTest, WritesDirectlyOrThroughATemporaryFile) {
  // Four flag sets, each with and without an existing target, give eight writes.
  for (const uint32_t flags : {kDirect, kSafeUnique, kSafeDerived, kDirect | kIniWriteFlushToDisk}) {
    SCOPED_TRACE(flags);
    for (const bool exists : {false, true}) {
      const std::string target = m_Directory.file("device.ini");
      if (exists) writeBytes(target, kOldText);
      tDocument document = newTextDocument(flags);
      ASSERT_EQ(iniDocWriteFile(document.get(), target.c_str()), 0);
      EXPECT_EQ(readBytes(target), kNewText);
      // The target must be the sole entry: a leftover temporary file would show up here.
      EXPECT_EQ(m_Directory.entries(), std::vector<std::string>{"device.ini"});
      ASSERT_NE(document->path, nullptr);
      // A successful write makes the target the document's path and stores the file's time, which
      // the next lines compare with a fresh lookup.
      EXPECT_EQ(std::string(document->path), target);
      uint64_t fileTime = 0;
      ASSERT_EQ(iniGetFileTime(target.c_str(), &fileTime), 0);
      EXPECT_EQ(document->fileTime, fileTime);
      // The next flag set begins with the case of an absent target, so the file of this pass must
      // go.
      std::filesystem::remove(std::filesystem::u8path(target));
    }
  }
  // Two safe flag sets times two target states make 4; the two direct sets must not move anything.
  EXPECT_EQ(g_Moves.size(), 4u) << "one move per safe write";
}

TEST_F(tWriteFileTest, UniqueTemporaryNameSkipsTakenNames) {
  // Occupies the first name the engine tries, so it has to go on to the next number.
  writeBytes(m_Directory.file("ini$$0.TMP"), "someone else's");
  const std::string target = m_Directory.file("a.ini");
  tDocument document = newTextDocument(kSafeUnique);
  ASSERT_EQ(iniDocWriteFile(document.get(), target.c_str()), 0);
  // Both attempts are listed: number 0 was refused because the file exists, number 1 was created.
  EXPECT_EQ(g_Created, (std::vector<std::string>{m_Directory.file("ini$$0.TMP"), m_Directory.file("ini$$1.TMP")}));
  EXPECT_EQ(g_Moves, std::vector<std::string>{m_Directory.file("ini$$1.TMP") + " -> " + target});
  EXPECT_EQ(m_Directory.entries(), (std::vector<std::string>{"a.ini", "ini$$0.TMP"}));
  // A name that is already taken must be neither overwritten nor removed during cleanup.
  EXPECT_EQ(readBytes(m_Directory.file("ini$$0.TMP")), "someone else's");
  EXPECT_EQ(readBytes(target), kNewText);
}

TEST_F(tWriteFileTest, DerivedTemporaryNameNeverNamesTheTarget) {
  // Replacing the extension would give a.TMP, which is the target itself where file names ignore
  // case; the temporary name therefore becomes a.tmp.TMP.
  const std::string target = m_Directory.file("a.tmp");
  writeBytes(target, kOldText);
  tDocument document = newTextDocument(kSafeDerived);
  ASSERT_EQ(iniDocWriteFile(document.get(), target.c_str()), 0);
  EXPECT_EQ(g_Moves, std::vector<std::string>{target + ".TMP -> " + target});
  EXPECT_EQ(readBytes(target), kNewText);
  EXPECT_EQ(m_Directory.entries(), std::vector<std::string>{"a.tmp"});
}

TEST(iniDerivedTempName, ReplacesOrAppendsTheExtension) {
  // Over 400 characters, to show that the result is sized to the path and not cut to a fixed
  // buffer.
  const std::string longDirectory = "D:\\" + std::string(400, 'd') + "\\";
  // The extension is replaced, or .TMP is appended if there is none. It is also appended when the
  // extension is already tmp in whatever case, and when the path has no slash or backslash, as in
  // a.ini or C:a.ini. A dot in a directory name does not count, so /x/y.z/a becomes /x/y.z/a.TMP.
  const struct {
    std::string path;
    std::string temp;
  } cases[] = {
      {"D:\\d\\a.ini", "D:\\d\\a.TMP"},       {"D:\\d\\a", "D:\\d\\a.TMP"},
      {"D:\\d\\a.TMP", "D:\\d\\a.TMP.TMP"},   {"D:\\d\\a.tmp", "D:\\d\\a.tmp.TMP"},
      {"D:\\d\\a.Tmp", "D:\\d\\a.Tmp.TMP"},   {"D:\\d\\a.tmpx", "D:\\d\\a.TMP"},
      {"a.ini", "a.ini.TMP"},                 {"C:a.ini", "C:a.ini.TMP"},
      {"d/a.b.ini", "d/a.b.TMP"},             {"/x/y.z/a", "/x/y.z/a.TMP"},
      {"d\\.ini", "d\\.TMP"},                 {longDirectory + "a.ini", longDirectory + "a.TMP"},
  };
  for (const auto& c : cases) {
    char* temp = iniDerivedTempName(c.path.c_str());
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(std::string(temp), c.temp) << c.path;
    // The name is allocated by the engine and owned by the caller, so it goes back through
    // iniFree.
    iniFree(temp);
  }
}

TEST_F(tWriteFileTest, LongPathsAreNotCut) {
  // Deep enough that a path buffer of 256 bytes could not hold it.
  std::filesystem::path deep = m_Directory.root();
  // Three names of 90 letters with their separators add 273 characters and /device.ini another 11,
  // so a scratch root of 17 characters or more passes the check for more than 300.
  for (int i = 0; i < 3; ++i) deep /= std::string(90, char('a' + i));
  std::filesystem::create_directories(deep);
  const std::string target = tScratchDirectory::toUtf8(deep / "device.ini");
  ASSERT_GT(target.size(), 300u);
  tDocument document = newTextDocument(kSafeUnique);
  ASSERT_EQ(iniDocWriteFile(document.get(), target.c_str()), 0);
  // The temporary file is created beside the target, deep path included, so the move stays within
  // one directory.
  EXPECT_EQ(g_Created, std::vector<std::string>{tScratchDirectory::toUtf8(deep / "ini$$0.TMP")});
  EXPECT_EQ(std::string(document->path), target);
  EXPECT_EQ(readBytes(target), kNewText);
  // Removed level by level: removing a whole tree this deep fails on some runtimes.
  std::filesystem::remove(deep / "device.ini");
  for (; deep != m_Directory.root(); deep = deep.parent_path()) std::filesystem::remove(deep);
}

TEST_F(tWriteFileTest, NonAsciiNarrowPathsAreUtf8) {
  // Holds a two-byte and a three-byte UTF-8 sequence, so a path taken as single-byte text would
  // produce a different file name.
  const std::string name = "wr\xC3\xAF" "te \xE2\x82\xAC.ini";
  for (const uint32_t flags : {kDirect, kSafeUnique, kSafeDerived}) {
    tDocument document = newTextDocument(flags);
    ASSERT_EQ(iniDocWriteFile(document.get(), m_Directory.file(name).c_str()), 0) << flags;
    EXPECT_EQ(m_Directory.entries(), std::vector<std::string>{name});
    tDocument reread = newDocument();
    // Reads through the wide path what was written through the narrow one, so both must lead to
    // the same file.
    ASSERT_EQ(iniDocReadFile(reread.get(), m_Directory.fileW(name).c_str()), 0);
    EXPECT_EQ(view(reread.get()), (std::vector<tSectionView>{{"S", 1, {{"k", "v", 2, 34}}}}));
  }
}

TEST_F(tWriteFileTest, ByteOrderMarkAndEmptyDocuments) {
  const std::string target = m_Directory.file("bom.ini");
  tDocument document = newDocument();
  document->writeFlags = kDirect | kIniWriteBom;
  ASSERT_EQ(iniDocWriteFile(document.get(), target.c_str()), 0);
  EXPECT_EQ(readBytes(target), "\xEF\xBB\xBF");
  // The target now holds the three bytes of the mark; replacing it with an empty document must
  // leave zero bytes and still count as success.
  document->writeFlags = kSafeUnique;
  ASSERT_EQ(iniDocWriteFile(document.get(), target.c_str()), 0);
  EXPECT_EQ(readBytes(target), "");
  ASSERT_EQ(iniSetValue(document.get(), "S", "k", "v", kIniDoubleQuote), 1);
  document->writeFlags = kSafeUnique | kIniWriteBom;
  ASSERT_EQ(iniDocWriteFile(document.get(), target.c_str()), 0);
  EXPECT_EQ(readBytes(target), std::string("\xEF\xBB\xBF") + kNewText);
}

TEST_F(tWriteFileTest, FailedWritesKeepTheOldFileWithSafeReplacement) {
  m_Calls.calls().openStream = refuseWrites;
  const std::string target = m_Directory.file("device.ini");
  for (const uint32_t flags : {kSafeUnique, kSafeDerived, kSafeUnique | kIniWriteBom}) {
    // Restored for each flag set, so that a pass does not depend on what the one before left
    // behind.
    writeBytes(target, kOldText);
    tDocument document = newTextDocument(flags);
    EXPECT_EQ(iniDocWriteFile(document.get(), target.c_str()), kIniWriteFailed) << flags;
    EXPECT_EQ(readBytes(target), kOldText);
    EXPECT_EQ(m_Directory.entries(), std::vector<std::string>{"device.ini"});
    // A failed write must not tie the document to the target: path and time keep their initial
    // values.
    EXPECT_EQ(document->path, nullptr);
    EXPECT_EQ(document->fileTime, 0u);
  }
  // The write error is found before the move, so the recorder was never called.
  EXPECT_TRUE(g_Moves.empty());
  // Written in place, a failure leaves nothing at the target.
  tDocument direct = newTextDocument(kDirect);
  EXPECT_EQ(iniDocWriteFile(direct.get(), target.c_str()), kIniWriteFailed);
  // Opening in place has already emptied the old file when the write fails, so the engine removes
  // it and the directory ends up empty.
  EXPECT_TRUE(m_Directory.entries().empty());
}

TEST_F(tWriteFileTest, FailedMoveOrDiskFlushKeepsTheOldFile) {
  const std::string target = m_Directory.file("device.ini");
  writeBytes(target, kOldText);
  m_Calls.calls().replaceByMove = [](const char*, const char*) { return false; };
  tDocument document = newTextDocument(kSafeUnique);
  // The temporary file was written in full here; only the last step fails, and that gives
  // kIniNoAccess instead of kIniWriteFailed.
  EXPECT_EQ(iniDocWriteFile(document.get(), target.c_str()), kIniNoAccess);
  EXPECT_EQ(readBytes(target), kOldText);
  EXPECT_EQ(m_Directory.entries(), std::vector<std::string>{"device.ini"});

  // Moves work again, so the old text can only survive if the failed flush stops the write before
  // the move.
  m_Calls.calls().replaceByMove = recordMove;
  // The comma expression counts the call and then returns false.
  m_Calls.calls().flushToDisk = [](std::FILE*) { return ++g_DiskFlushes, false; };
  document->writeFlags = kSafeUnique | kIniWriteFlushToDisk;
  EXPECT_EQ(iniDocWriteFile(document.get(), target.c_str()), kIniWriteFailed);
  EXPECT_EQ(g_DiskFlushes, 1);
  EXPECT_EQ(readBytes(target), kOldText);
  EXPECT_EQ(m_Directory.entries(), std::vector<std::string>{"device.ini"});
  EXPECT_EQ(document->path, nullptr);
}

TEST_F(tWriteFileTest, ASearchThatMissesTheTargetDoesNotEmptyIt) {
  // The search fails although the file is there, and the write fails afterwards.
  m_Calls.calls().findFile = [](const char*, uint64_t*) { return false; };
  m_Calls.calls().openStream = refuseWrites;
  const std::string target = m_Directory.file("device.ini");
  for (const uint32_t flags : {kSafeUnique, kSafeDerived}) {
    writeBytes(target, kOldText);
    tDocument document = newTextDocument(flags);
    EXPECT_EQ(iniDocWriteFile(document.get(), target.c_str()), kIniWriteFailed) << flags;
    EXPECT_EQ(readBytes(target), kOldText) << flags;
    EXPECT_EQ(m_Directory.entries(), std::vector<std::string>{"device.ini"});
  }
  // An absent target is still probed by creating it, and the probe leaves nothing behind.
  m_Calls.calls().openStream = nWinlap::nativeFileCalls().openStream;
  // The loop left the old file in place, so it is removed to make the target really absent;
  // findFile goes on reporting nothing.
  std::filesystem::remove(std::filesystem::u8path(target));
  tDocument document = newTextDocument(kSafeUnique);
  ASSERT_EQ(iniDocWriteFile(document.get(), target.c_str()), 0);
  EXPECT_EQ(readBytes(target), kNewText);
  EXPECT_EQ(m_Directory.entries(), std::vector<std::string>{"device.ini"});
}

TEST_F(tWriteFileTest, RunningOutOfMemoryFailsOnlyBeforeTheTargetChanges) {
  const std::string target = m_Directory.file("device.ini");
  for (const uint32_t flags : {kDirect, kSafeUnique, kSafeDerived}) {
    SCOPED_TRACE(flags);
    bool done = false;
    // Raises the limit by one per pass, so that each allocation of the write is in turn the first
    // to fail, until a pass succeeds. The bound of 50 keeps the loop finite.
    for (long limit = 0; !done && limit < 50; ++limit) {
      SCOPED_TRACE(limit);
      writeBytes(target, kOldText);
      // Built before the limit is set, so that only the allocations of iniDocWriteFile count.
      tDocument document = newTextDocument(flags);
      int32_t result;
      {
        // The inner scope lifts the limit before the checks, which call into the engine's file and
        // document code again.
        tAllocationLimit failing(limit);
        result = iniDocWriteFile(document.get(), target.c_str());
      }
      done = result == 0;
      if (done) {
        EXPECT_EQ(readBytes(target), kNewText);
        ASSERT_NE(document->path, nullptr);
        EXPECT_EQ(std::string(document->path), target);
      } else {
        EXPECT_EQ(result, kIniOutOfMemory);
        // This covers kDirect too: a write in place must have made all its allocations before it
        // opens the target.
        EXPECT_EQ(readBytes(target), kOldText) << "a save that reports failure changed the file";
        EXPECT_EQ(document->path, nullptr);
      }
      EXPECT_EQ(m_Directory.entries(), std::vector<std::string>{"device.ini"});
    }
    // Fails if 50 passes never reached a successful write, in which case the success branch above
    // went untested.
    EXPECT_TRUE(done);
  }
}

TEST_F(tWriteFileTest, RefusalsBeforeAnythingIsWritten) {
  tDocument document = newTextDocument(kSafeUnique);
  EXPECT_EQ(iniDocWriteFile(document.get(), nullptr), kIniNotFound);
  EXPECT_EQ(iniDocWriteFile(document.get(), ""), kIniNotFound);
  // A directory that cannot be written to (here: one that does not exist).
  const std::string unreachable = m_Directory.file("missing/device.ini");
  // With safe replacement a missing directory is noticed before a temporary name is tried; the
  // direct write below notices it on opening and returns a different code.
  EXPECT_EQ(iniDocWriteFile(document.get(), unreachable.c_str()), kIniNoAccess);
  EXPECT_TRUE(g_Created.empty()) << "no temporary file is tried";
  document->writeFlags = kDirect;
  EXPECT_EQ(iniDocWriteFile(document.get(), unreachable.c_str()), kIniCannotOpenForWriting);
  EXPECT_TRUE(m_Directory.entries().empty());

  const std::string target = m_Directory.file("device.ini");
  document->writeFlags = kSafeUnique;
  // Reports each name as taken, so the search for a free one must give up after a finite number of
  // tries.
  m_Calls.calls().createNewFile = [](const char*, uint32_t* error) {
    *error = nWinlap::kWin32FileExists;
    return nWinlap::tCreateNewResult::kExists;
  };
  EXPECT_EQ(iniDocWriteFile(document.get(), target.c_str()), kIniNoFreeTempName);
  // An error other than an existing file is reported with its own code, kIniTempNotCreated, and
  // not as a lack of free names.
  m_Calls.calls().createNewFile = [](const char*, uint32_t* error) {
    *error = 5;
    return nWinlap::tCreateNewResult::kFailed;
  };
  EXPECT_EQ(iniDocWriteFile(document.get(), target.c_str()), kIniTempNotCreated);
  EXPECT_TRUE(m_Directory.entries().empty()) << "the writability probe leaves no file behind";
  EXPECT_EQ(document->path, nullptr);
}

TEST(iniGetFileTime, LooksTheFileUp) {
  tScratchDirectory directory("file_time");
  // An arbitrary start value, which shows that the failing calls leave the output alone.
  uint64_t fileTime = 42;
  EXPECT_EQ(iniGetFileTime("", &fileTime), kIniEmptyTimePath);
  EXPECT_EQ(iniGetFileTime(nullptr, &fileTime), kIniEmptyTimePath);
  EXPECT_EQ(iniGetFileTime(directory.file("missing").c_str(), &fileTime), kIniNotFound);
  EXPECT_EQ(fileTime, 42u);
  writeBytes(directory.file("present"), "x");
  // Set back 400 days so that the second write is clearly later whatever the file system's time
  // resolution. That is about 345.6 trillion units of 100 ns, while the check below asks for more
  // than 315.36 trillion, or 365 days.
  const auto written = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  std::filesystem::last_write_time(std::filesystem::u8path(directory.file("present")), written);
  ASSERT_EQ(iniGetFileTime(directory.file("present").c_str(), &fileTime), 0);
  uint64_t later = 0;
  writeBytes(directory.file("present"), "y");
  ASSERT_EQ(iniGetFileTime(directory.file("present").c_str(), &later), 0);
  // 100-ns units: a year and more apart.
  EXPECT_GT(later - fileTime, 365ull * 24 * 3600 * 10000000ull);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
