// The entry rules that every operation of the INI file class shares: nothing without a
// document, no changes when read-only, and nothing at all when the status already holds an
// error, each refusal reported at the operation's own line.
#include "cIniFileTestSupport.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace nIniTest;

// One row per operation, shared by the three tests below. The lambdas capture nothing, which lets
// them convert to the plain function pointer.
struct tOperation {
  const char* name;
  // Runs the operation on section "S", key "k"; returns what it put into its output, which
  // starts as "seed".
  std::string (*run)(cIniFile& file, tStatus& status);
  // The line is compared literally, so a row must change together with the line its operation
  // reports. Narrow and wide variants share a number, as GetString and GetStringW do with 525.
  uint32_t noDocumentLine;
  uint32_t readOnlyLine;  // 0: not refused for read-only files
};

// Ends each name with a semicolon, so an untouched {"seed"} becomes "seed;". That is why the tests
// expect a different text for GetSectionNames.
std::string joined(const tStringVector& names) {
  std::string text;
  for (const std::string& name : names) text += name + ";";
  return text;
}

// Operations without an output use the comma operator to run the call and then return "seed", so
// for them the output check always holds and the status check does the work. HasSection and HasKey
// map false to "seed", so a refused call has to answer false.
const tOperation kOperations[] = {
    {"Save", [](cIniFile& f, tStatus& s) { return f.Save(s), std::string("seed"); }, 218, 0},
    {"Clear", [](cIniFile& f, tStatus& s) { return f.Clear(s), std::string("seed"); }, 273, 0},
    {"GetSectionNames", [](cIniFile& f, tStatus& s) {
       // Starting with an element shows a refused call that clears the vector as well as one that
       // adds to it.
       tStringVector names = {"seed"};
       f.GetSectionNames(names, s);
       return joined(names);
     }, 297, 0},
    {"HasSection", [](cIniFile& f, tStatus& s) { return std::string(f.HasSection("S", s) ? "true" : "seed"); }, 336, 0},
    {"HasKey", [](cIniFile& f, tStatus& s) { return std::string(f.HasKey("S", "k", s) ? "true" : "seed"); }, 359, 0},
    {"RemoveKey", [](cIniFile& f, tStatus& s) { return f.RemoveKey("S", "k", s), std::string("seed"); }, 382, 391},
    {"RemoveSection", [](cIniFile& f, tStatus& s) { return f.RemoveSection("S", s), std::string("seed"); }, 429, 438},
    {"RenameSection", [](cIniFile& f, tStatus& s) { return f.RenameSection("S", "R", s), std::string("seed"); }, 476, 485},
    {"GetStringW", [](cIniFile& f, tStatus& s) {
       std::u16string value = u"seed";
       f.GetStringW("S", "k", value, s);
       // Narrowing character by character is enough here because the texts involved are plain
       // ASCII.
       return std::string(value.begin(), value.end());
     }, 525, 0},
    {"GetString", [](cIniFile& f, tStatus& s) {
       std::string value = "seed";
       f.GetString("S", "k", value, s);
       return value;
     }, 525, 0},
    {"SetStringW", [](cIniFile& f, tStatus& s) { return f.SetStringW("S", "k", u"2", s), std::string("seed"); }, 582, 591},
    {"SetString", [](cIniFile& f, tStatus& s) { return f.SetString("S", "k", "2", s), std::string("seed"); }, 582, 591},
    {"GetHex", [](cIniFile& f, tStatus& s) {
       // 77 marks an untouched value and is turned into "seed". The files of these tests hold k=1,
       // so a value really read would appear as "1".
       uint32_t value = 77;
       f.GetHex("S", "k", value, s);
       return value == 77 ? std::string("seed") : std::to_string(value);
     }, 692, 0},
    {"SetHex", [](cIniFile& f, tStatus& s) { return f.SetHex("S", "k", 2, s), std::string("seed"); }, 736, 745},
    {"GetI32", [](cIniFile& f, tStatus& s) {
       int32_t value = 77;
       f.GetI32("S", "k", value, s);
       return value == 77 ? std::string("seed") : std::to_string(value);
     }, 788, 0},
    {"SetI32", [](cIniFile& f, tStatus& s) { return f.SetI32("S", "k", 2, s), std::string("seed"); }, 835, 844},
    {"GetU32", [](cIniFile& f, tStatus& s) {
       uint32_t value = 77;
       f.GetU32("S", "k", value, s);
       return value == 77 ? std::string("seed") : std::to_string(value);
     }, 883, 0},
    {"SetU32", [](cIniFile& f, tStatus& s) { return f.SetU32("S", "k", 2, s), std::string("seed"); }, 930, 939},
    {"GetI32List", [](cIniFile& f, tStatus& s) {
       // The list starts empty, so here "seed" means that nothing was appended.
       tI32List values;
       f.GetI32List("S", "k", values, s);
       return values.empty() ? std::string("seed") : std::to_string(values.front());
     }, 978, 0},
    {"SetI32List", [](cIniFile& f, tStatus& s) { return f.SetI32List("S", "k", {2}, s), std::string("seed"); }, 1051, 1060},
    {"GetStringListW", [](cIniFile& f, tStatus& s) {
       tStringListW values;
       f.GetStringListW("S", "k", values, s);
       return values.empty() ? std::string("seed") : std::string(values.front().begin(), values.front().end());
     }, 1125, 0},
    {"GetStringList", [](cIniFile& f, tStatus& s) {
       tStringList values;
       f.GetStringList("S", "k", values, s);
       return values.empty() ? std::string("seed") : values.front();
     }, 1125, 0},
    {"SetStringListW", [](cIniFile& f, tStatus& s) { return f.SetStringListW("S", "k", {u"2"}, s), std::string("seed"); }, 1186, 1195},
    {"SetStringList", [](cIniFile& f, tStatus& s) { return f.SetStringList("S", "k", {"2"}, s), std::string("seed"); }, 1186, 1195},
};

TEST_F(tIniFileTest, WithoutDocumentEveryOperationReportsItsLine) {
  // An object that was never opened and one closed after a successful open must be refused alike,
  // with the same code and line.
  for (const bool closed : {false, true}) {
    for (const tOperation& operation : kOperations) {
      SCOPED_TRACE(std::string(operation.name) + (closed ? " after Close" : " never opened"));
      cIniFile file;
      if (closed) {
        ASSERT_TRUE(hasStatus(open(file, "[S]\nk=1\n"), 0, 0));
        file.Close();
      }
      tStatus status;
      // Making one side a std::string compares the characters; two const char pointers would
      // compare addresses.
      EXPECT_EQ(operation.run(file, status), operation.name == std::string("GetSectionNames") ? "seed;" : "seed");
      EXPECT_TRUE(hasStatus(status, kStatusIniNotOpen, operation.noDocumentLine));
    }
  }
}

TEST_F(tIniFileTest, ReadOnlyRefusesEveryChange) {
  for (const tOperation& operation : kOperations) {
    // Skips rows that are not refused for read-only files, which include Save and Clear besides
    // the readers.
    if (operation.readOnlyLine == 0) continue;
    SCOPED_TRACE(operation.name);
    cIniFile file;
    // The second section lets the names check below notice a removal (only T left) or a rename (R
    // in place of S).
    ASSERT_TRUE(hasStatus(open(file, "[S]\nk=1\n[T]\nj=2\n", nKqPxiDriverTools_1_0::kIniFileReadOnly), 0, 0));
    tStatus status;
    operation.run(file, status);
    EXPECT_TRUE(hasStatus(status, kStatusIniReadOnly, operation.readOnlyLine));
    // The refused call left an error in status, and reading with it would do nothing, so the check
    // needs a status of its own.
    tStatus check;
    tStringVector names;
    file.GetSectionNames(names, check);
    std::string value;
    file.GetString("S", "k", value, check);
    EXPECT_EQ(names, (tStringVector{"S", "T"}));
    EXPECT_EQ(value, "1");
    EXPECT_TRUE(hasStatus(check, 0, 0));
  }
}

TEST_F(tIniFileTest, HeldErrorStopsEveryOperation) {
  for (const tOperation& operation : kOperations) {
    SCOPED_TRACE(operation.name);
    cIniFile file;
    ASSERT_TRUE(hasStatus(open(file, "[S]\nk=1\n"), 0, 0));
    tStatus status;
    // Code, file name and line are values that the INI class does not report in these tests, so
    // overwriting any part of the held error is noticed.
    status.set(-1, "elsewhere", 7);
    EXPECT_EQ(operation.run(file, status), operation.name == std::string("GetSectionNames") ? "seed;" : "seed");
    EXPECT_EQ(status.getCode(), -1);
    EXPECT_EQ(status.getLine(), 7u);
    EXPECT_STREQ(status.getFile(), "elsewhere");
    std::string value;
    tStatus check;
    file.GetString("S", "k", value, check);
    EXPECT_EQ(value, "1");
    EXPECT_TRUE(hasStatus(check, 0, 0));
    // The file was written with bare LF line ends, while Save writes CRLF, so a Save that ran
    // despite the error would show in the bytes.
    EXPECT_EQ(readBytes(path()), "[S]\nk=1\n");
  }

  // These run whatever the status holds.
  cIniFile file;
  ASSERT_TRUE(hasStatus(open(file, "[S]\nk=1\n"), 0, 0));
  tStatus held;
  held.set(-1, "elsewhere", 7);
  std::string narrow;
  std::u16string wide;
  file.GetPath(narrow, held);
  file.GetPathW(wide, held);
  EXPECT_EQ(narrow, path());
  EXPECT_EQ(wide, m_Directory.fileW("file.ini"));
  // The file was not touched after opening, yet with an error held the expected answer is true.
  EXPECT_TRUE(file.HasFileChanged(held));
  tStatus opened;
  // Open has to return before it drops the current document. The path is then read with the clean
  // status opened and must still be that of the first file.
  file.Open(path("other.ini").c_str(), 0, held);
  file.GetPath(narrow, opened);
  EXPECT_EQ(narrow, path()) << "Open did nothing";
  file.Close();
  EXPECT_FALSE(file.HasKey("S", "k", opened));
  EXPECT_TRUE(hasStatus(opened, kStatusIniNotOpen, 359));
  EXPECT_EQ(held.getLine(), 7u);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
