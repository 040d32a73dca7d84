// Description files of unusual size or that cannot be read, through the exported functions: a
// file above 1 MiB is no description and does not keep the controller from being found; a
// file that cannot be read hides no other and is no answer of "no controller".
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "e2e_smbios/smbiosE2e.h"
#include "pxidrivertools/winlap/files/kqFiles.h"
#include "support/callsOverride.h"

namespace nKqTalvoren_16_2 {
namespace nSmbiosE2e {
namespace {

::testing::Environment* const kEnvironment = [] {
  auto* environment = new nDbTest::tInstallEnvironment;
  nDbTest::tInstallEnvironment::instance() = environment;
  return ::testing::AddGlobalTestEnvironment(environment);
}();

class DescriptionFilesE2E : public tSmbiosE2eTest {};

// A matching description padded with a comment to the given size.
std::string paddedDescription(const std::string& model, size_t size) {
  std::string text = descriptionText({"Brannoc", model, "Model 7301"}) + ";";
  const std::string end = "\r\n";
  text += std::string(size - text.size() - end.size(), 'x');
  return text + end;
}

TEST_F(DescriptionFilesE2E, AFileAboveOneMebibyteIsSkipped) {
  machine("Brannoc", "Model 7301");
  static const struct {
    size_t size;
    const char* found;
  } cases[] = {
      {1048576, "KQ-0001"},  // read: it comes first in key order and matches
      {1048577, "KQ-8840"},  // skipped like any invalid file
      {64u << 20, "KQ-8840"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    fs::remove_all(m_Controllers);
    fs::create_directories(m_Controllers);
    nDbTest::writeFile(m_Controllers / "a.ini", paddedDescription("KQ-0001", c.size));
    ASSERT_EQ(fs::file_size(m_Controllers / "a.ini"), c.size);
    describe("b.ini", {"Brannoc", "KQ-8840", "Model 7301"});
    const tFound found = openOnce();
    EXPECT_EQ(found.m_Code, 0);
    EXPECT_TRUE(found.m_Listed);
    EXPECT_EQ(found.m_Model, c.found);
  }
}

// Makes the opens of files named "locked.ini" fail as a file locked by another program does,
// while it lives.
class tLockedFile {
 public:
  tLockedFile() {
    m_Files->openReadW = [](const char16_t* path) -> nWinlap::tReadHandle {
      const std::u16string text = path;
      const std::u16string name = u"locked.ini";
      if (text.size() >= name.size() && text.compare(text.size() - name.size(), name.size(), name) == 0) {
        errno = EACCES;
        return nullptr;
      }
      return nWinlap::nativeFileCalls().openReadW(path);
    };
  }

 private:
  nTestSupport::tCallsOverride<nWinlap::tFileCalls> m_Files{nWinlap::fileCalls()};
};

// A description that cannot be read hides no other, and is no answer of "none": the matching
// description beside it is found; when it is the matching one the open fails with -313316 and
// the next open, once the file reads, finds the controller.
TEST_F(DescriptionFilesE2E, AnUnreadableFileHidesNoOtherAndIsNoAnswerOfNone) {
  machine("Brannoc", "Model 7301");
  static const struct {
    const char* name;
    tDescription locked;
    tDescription readable;
    int32_t code;
    const char* found;
  } cases[] = {
      {"the matching file reads", {"Brannoc", "KQ-0001", "Model 6301"}, {"Brannoc", "KQ-8840", "Model 7301"}, 0,
       "KQ-8840"},
      {"the matching file is locked", {"Brannoc", "KQ-8840", "Model 7301"}, {"Brannoc", "KQ-0001", "Model 6301"},
       -313316, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(m_Controllers);
    fs::create_directories(m_Controllers);
    describe("locked.ini", c.locked);
    describe("readable.ini", c.readable);
    {
      tLockedFile lock;
      const tFound found = openOnce();
      EXPECT_EQ(found.m_Code, c.code);
      EXPECT_EQ(found.m_Listed, c.code == 0);
      EXPECT_EQ(found.m_Model, c.found);
    }
    const tFound found = openOnce();
    EXPECT_EQ(found.m_Code, 0);
    EXPECT_TRUE(found.m_Listed);
    EXPECT_EQ(found.m_Model, "KQ-8840") << "the file reads again";
  }
}

}  // namespace
}  // namespace nSmbiosE2e
}  // namespace nKqTalvoren_16_2
