#include "pxidrivertools/slotpath/cSlotPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace nKqTalvoren_16_2 {
namespace nKqPxiDriverTools_1_0 {
namespace {

using tBytes = std::vector<uint8_t>;

// The text in a heap block of exactly its size, so that AddressSanitizer reports any read past
// the terminating NUL.
std::unique_ptr<char[]> exactCopy(const char* text) {
  const size_t size = std::strlen(text) + 1;
  std::unique_ptr<char[]> copy(new char[size]);
  std::memcpy(copy.get(), text, size);
  return copy;
}

std::string elementsText(const cSlotPath& path) {
  tStatus status;
  std::string out = "seed";
  path.formatElements(out, status);
  EXPECT_EQ(status.getCode(), 0);
  return out;
}

std::string fullText(const cSlotPath& path) {
  tStatus status;
  cCharBuffer out("seed", status);
  path.formatFull(out, status);
  EXPECT_EQ(status.getCode(), 0);
  return out.text();
}

TEST(cSlotPath, ReadsTheFullDecimalRootAndElementsFormsAsScanfWould) {
  static const struct {
    const char* text;
    int32_t code;
    uint8_t root;
    tBytes elements;
  } cases[] = {
      // Full form.
      {"MR0A:1C,00", 0, 0x0A, {0x1C, 0x00}},
      {"MRff:ab", 0, 0xFF, {0xAB}},
      {"MR00:", 0, 0x00, {}},
      // The root test counts a conversion whatever follows and always skips five characters.
      {"MR1C,00", 0, 0x1C, {0x00}},
      {"MR5:1C", 0, 0x05, {0x0C}},  // one root digit: skipping five characters skips the 1 too
      {"MR0A", 0, 0x0A, {}},
      {"MR 5:1C", 0, 0x05, {0x1C}},  // blanks before a number are skipped, as by scanf
      // M and R are matched exactly; then neither root test applies and 'm' is no element.
      {"mr0a:1c,00", kStatusBadText, 0x00, {}},
      {"MR", kStatusBadText, 0x00, {}},
      {"MRx0:05", kStatusBadText, 0x00, {}},
      // Decimal root.
      {"10:05", 0, 10, {0x05}},
      {"255:1C,00", 0, 0xFF, {0x1C, 0x00}},
      {"0:", 0, 0x00, {}},
      {" +7:05", 0, 7, {0x05}},
      {"256:05", 0, 0x00, {0x05}},     // stored in one byte
      {"10 :05", 0, 0x00, {0x10}},  // not ':' behind the number: read as elements
      // Elements form.
      {"", 0, 0x00, {}},
      {"1C,00", 0, 0x00, {0x1C, 0x00}},
      {"1c,0a,FF", 0, 0x00, {0x1C, 0x0A, 0xFF}},
      {"1C,00,", 0, 0x00, {0x1C, 0x00}},  // trailing comma
      {"1C;00", 0, 0x00, {0x1C}},          // the rest is ignored
      {"5,06", 0, 0x00, {0x05}},           // two places on stands '0', not ','
      {"123", 0, 0x00, {0x12}},            // at most two digits
      {"1C,0", 0, 0x00, {0x1C, 0x00}},
      {"1C,", 0, 0x00, {0x1C}},
      {"1C,zz", kStatusBadText, 0x00, {0x1C}},  // elements before the bad one stay
      {"zz", kStatusBadText, 0x00, {}},
      {",1C", kStatusBadText, 0x00, {}},
      // The scanf number syntax: sign and 0x prefix count towards the two-character width.
      {"-1,05", 0, 0x00, {0xFF, 0x05}},
      {"+A,05", 0, 0x00, {0x0A, 0x05}},
      {"-,05", kStatusBadText, 0x00, {}},
      {"0x5", kStatusBadText, 0x00, {}},
      {"0", 0, 0x00, {0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    auto text = exactCopy(c.text);
    tStatus status;
    cSlotPath path("MR77:01,02,03", status);  // seeded: parse must replace everything
    ASSERT_EQ(path.getElementCount(), 3u);
    path.parse(text.get(), status);
    EXPECT_EQ(status.getCode(), c.code);
    if (c.code != 0) {
      EXPECT_STREQ(status.getFile(), "pxidrivertools\\slotpath\\cslotpath");
      EXPECT_EQ(status.getLine(), 456u);
    }
    EXPECT_EQ(path.getRoot(), c.root);
    EXPECT_EQ(path.getElements(), c.elements);
    EXPECT_EQ(path.getElementCount(), c.elements.size());
  }
}

TEST(cSlotPath, FormatsUpperCaseElementsAndTheFullFormWithAHexRoot) {
  static const struct {
    const char* text;
    const char* elements;
    const char* full;
  } cases[] = {
      {"MR0A:1C,00", "1C,00", "MR0A:1C,00"},
      {"mr0a", "", "MR00:"},  // not parsed: a fresh path stays empty
      {"", "", "MR00:"},
      {"10:ab,cd,ef", "AB,CD,EF", "MR0A:AB,CD,EF"},
      {"05", "05", "MR00:05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    tStatus status;
    cSlotPath path(c.text, status);
    EXPECT_EQ(elementsText(path), c.elements);
    EXPECT_EQ(fullText(path), c.full);
  }
}

TEST(cSlotPath, FormatsALongPathCompletely) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += (i ? "," : "") + std::string(i % 2 ? "A5" : "3c");
  tStatus status;
  cSlotPath path(text.c_str(), status);
  ASSERT_EQ(path.getElementCount(), 200u);
  cCharBuffer out;
  path.formatElements(out, status);
  EXPECT_EQ(status.getCode(), 0);
  std::string upper = text;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  EXPECT_EQ(out.text(), upper);
}

TEST(cSlotPath, AssignCopiesRootAndElements) {
  tStatus status;
  cSlotPath source("MR0A:1C,00", status);
  cSlotPath target("MR01:02,03,04", status);
  target.assign(source, status);
  EXPECT_EQ(status.getCode(), 0);
  EXPECT_EQ(target.getRoot(), 0x0A);
  EXPECT_EQ(target.getElements(), (tBytes{0x1C, 0x00}));
  source.parse("", status);  // the copy is independent of its source
  EXPECT_EQ(target.getElements(), (tBytes{0x1C, 0x00}));
  target.assign(target, status);
  EXPECT_EQ(target.getElements(), (tBytes{0x1C, 0x00}));
}

TEST(cSlotPath, DoesNothingOnAnErrorStatus) {
  tStatus status;
  cSlotPath path("MR0A:1C", status);
  status.set(kqveskerr_memoryFull, "elsewhere", 7);
  path.parse("05,06", status);
  EXPECT_EQ(path.getElements(), tBytes{0x1C});
  cSlotPath other("01", status);
  EXPECT_EQ(other.getElementCount(), 0u);
  path.assign(other, status);
  EXPECT_EQ(path.getRoot(), 0x0A);
  std::string out = "seed";
  path.formatElements(out, status);
  EXPECT_EQ(out, "seed");
  cCharBuffer buffer;
  path.formatFull(buffer, status);
  EXPECT_EQ(buffer.data(), nullptr);
  EXPECT_EQ(status.getCode(), kqveskerr_memoryFull);
  EXPECT_STREQ(status.getFile(), "elsewhere");
}

}  // namespace
}  // namespace nKqPxiDriverTools_1_0
}  // namespace nKqTalvoren_16_2
