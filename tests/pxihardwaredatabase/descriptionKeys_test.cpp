// The description classes and the database against the kinds' key rows: for every kind, a file
// made from its rows loads as that kind, and each row, changed on its own, has the effect the row
// says (a required key left out refuses the file, a value the row does not allow refuses it at
// the row's site, an optional key may go). A row a class does not honour fails here.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "pxidrivertools/stringutil/stringutil.h"
#include "pxihardwaredatabase/iPxiDeviceIni.h"
#include "pxihardwaredatabase/descriptionRowFiles.h"
#include "pxihardwaredatabase/managerTestSupport.h"
#include "pxihardwaredatabase/tDescriptionKeys.h"

namespace nKqTalvoren_16_2 {
namespace nDbTest {
namespace {

class tDescriptionKeysTest : public ::testing::Test {
 protected:
  tDescriptionKeysTest() : m_Scratch("kq-description-keys") {}

  // Opens the text as the kind, as the database's scan does, and reads its key; the status of
  // the first failure.
  tStatus load(tDeviceKind kind, const std::string& text) {
    const std::string name = "k" + std::to_string(m_Files++) + ".ini";
    writeFile(m_Scratch.root() / name, text);
    tStatus status;
    tTestManager manager(status);
    std::shared_ptr<iPxiDeviceIni> description;
    manager.CreateDescription(kind, m_Scratch.text(name).c_str(), description, status);
    std::string vendor;
    std::string model;
    if (description) {
      description->GetVendor(vendor, status);
      description->GetModel(model, status);
    }
    return status;
  }

  tScratchDirectory m_Scratch;
  int m_Files = 0;
};

void expectSite(const tStatus& status, const tKeySite& site) {
  EXPECT_EQ(status.getCode(), site.m_Code);
  EXPECT_STREQ(status.getFile(), site.m_File);
  EXPECT_EQ(status.getLine(), site.m_Line);
}


TEST_F(tDescriptionKeysTest, EveryKindLoadsAFileMadeFromItsRows) {
  for (tDeviceKind kind : kKinds) {
    SCOPED_TRACE(findDescriptionKind(kind)->m_Name);
    const std::string text = render(fullFile(kind));
    EXPECT_EQ(load(kind, text).getCode(), 0) << text;
  }
}

TEST_F(tDescriptionKeysTest, EachRowLeftOutHasTheEffectItsNeedSays) {
  for (tDeviceKind kind : kKinds) {
    const std::vector<tLine> full = fullFile(kind);
    for (size_t i = 0; i < full.size(); ++i) {
      const tDescriptionKeyRule& row = *full[i].m_Row;
      SCOPED_TRACE(std::string(findDescriptionKind(kind)->m_Name) + ": [" + full[i].m_Section + "] " + row.m_Key);
      std::vector<tLine> lines = full;
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      const tStatus status = load(kind, render(lines));
      if (row.m_Need == tKeyNeed::kOptional) {
        EXPECT_EQ(status.getCode(), 0);
      } else if (row.m_Form == tKeyForm::kPresence) {
        expectSite(status, row.m_Site);
      } else {
        // The read's own failure (or the scan's, reading the key of the description).
        EXPECT_EQ(status.getCode(), kStatusKeyNotFound);
      }
    }
  }
}

TEST_F(tDescriptionKeysTest, AValueARowDoesNotAllowFailsAtItsSite) {
  size_t checked = 0;
  for (tDeviceKind kind : kKinds) {
    const std::vector<tLine> full = fullFile(kind);
    for (size_t i = 0; i < full.size(); ++i) {
      const tDescriptionKeyRule& row = *full[i].m_Row;
      if (row.m_Allowed[0] == nullptr) continue;
      SCOPED_TRACE(std::string(findDescriptionKind(kind)->m_Name) + ": " + row.m_Key);
      std::vector<tLine> lines = full;
      lines[i].m_Value = row.m_Form == tKeyForm::kNumber ? "3" : "Bogus";
      const tStatus status = load(kind, render(lines));
      // A flag without a site of its own reads any other value as its second one.
      if (row.m_Site.m_Code == 0) {
        EXPECT_EQ(status.getCode(), 0);
      } else {
        expectSite(status, row.m_Site);
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 0u);
}

TEST_F(tDescriptionKeysTest, AForbiddenKeyFailsAtItsSite) {
  size_t checked = 0;
  for (tDeviceKind kind : kKinds) {
    for (const tDescriptionKeyRule& row : kDescriptionKeys) {
      if (!isKeyOfKind(row, kind) || row.m_Need != tKeyNeed::kForbidden) continue;
      SCOPED_TRACE(std::string(findDescriptionKind(kind)->m_Name) + ": " + row.m_Key);
      std::vector<tLine> lines = fullFile(kind);
      lines.push_back({&row, row.m_Section, "1"});
      expectSite(load(kind, render(lines)), row.m_Site);
      ++checked;
    }
  }
  EXPECT_GT(checked, 0u);
}

}  // namespace
}  // namespace nDbTest
}  // namespace nKqTalvoren_16_2
