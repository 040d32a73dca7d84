// The engine against the reference reader on texts of the shapes where the engine differs from
// a plain linear reader: large sections and many sections (its name tables), repeated names in
// other case and white space, continuation runs whose joined keys end in white space, and the
// writer's own continuation lines. Both read each text under every merging, name comparison
// and a choice of read flags; documents, lookups, removals and stores must agree.
#include <string>

#include "iniFileTestSupport.h"
#include "support/iniReference/iniCompare.h"

namespace nKqTalvoren_16_2 {
namespace {

using namespace nIniTest;

struct tReferenceDeleter {
  void operator()(nIniReference::tIniDocument* document) const { nIniReference::iniDocDestroy(document); }
};
using tReference = std::unique_ptr<nIniReference::tIniDocument, tReferenceDeleter>;

std::string oneLargeSection() {
  std::string text = "[Big]\n";
  for (int i = 0; i < 600; ++i) text += "Key" + std::to_string(i) + " = v" + std::to_string(i) + "\n";
  for (int i = 0; i < 600; i += 7) text += "KEY" + std::to_string(i) + "=\"again " + std::to_string(i) + "\"\n";
  return text;
}

std::string alternatingSections() {
  std::string text;
  const char* const headers[] = {"[A]", "[b]", "[ a ]", "[B]", "[C c]"};
  for (int i = 0; i < 400; ++i) {
    text += headers[i % 5];
    text += "\nk" + std::to_string(i % 40) + "=" + std::to_string(i) + "\nK" + std::to_string(i % 13) + "='q'\n";
  }
  return text;
}

// Large sections whose headers take turns, with keys new and repeated in each turn: the loader
// enters a section's keys again when it is taken up again, until that outgrows the text read.
std::string largeSectionsTakingTurns() {
  std::string text;
  for (const char* header : {"[A]\n", "[B]\n", "[C]\n"}) {
    text += header;
    for (int i = 0; i < 100; ++i) text += "key" + std::to_string(i) + "=" + header[1] + "\n";
  }
  const char* const headers[] = {"[A]\n", "[b]\n", "[C]\n", "[ B ]\n"};
  for (int turn = 0; turn < 300; ++turn) {
    text += headers[turn % 4];
    text += "KEY" + std::to_string(turn % 120) + "=" + std::to_string(turn) + "\nnew" + std::to_string(turn) + "=n\n";
  }
  return text;
}

std::string manySections() {
  std::string text;
  for (int i = 0; i < 500; ++i) {
    text += "[Slot " + std::to_string(i % 400) + "]\r\nBus=" + std::to_string(i) + "\r\n";
  }
  return text;
}

// Joined keys keep the white space before " Line": "K\t" and "K " stay apart from "K" byte for
// byte, and all three match "K" without regard to case.
std::string joinedKeysWithTrailingSpace() {
  std::string text = "[S]\n";
  for (int i = 0; i < 30; ++i) text += "pad" + std::to_string(i) + "=p\n";
  text += "K\t Line1=a\nK\t Line2=b\nK  Line1=c\nK Line1=d\nk=e\nK  Line1=f\n";
  return text;
}

std::string orphansAndColons() {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "orphan" + std::to_string(i % 50) + ": " + std::to_string(i) + "\n";
  text += "[S]\nx := 1\ny:2=3\n";
  return text;
}

// The writer's continuation lines of one long value, at 40 columns.
std::string writtenLongValue(std::string* value) {
  value->clear();
  for (int i = 0; i < 8 * 1024; ++i) value->push_back(char('a' + i % 26));
  tDocument document = newDocument();
  EXPECT_EQ(iniSetValue(document.get(), "S", "Power Line Freq", value->c_str(), kIniDoubleQuote), 1);
  EXPECT_EQ(iniSetValue(document.get(), "S", "After", "1", kIniNoQuote), 1);
  document->lineWidth = 40;
  return written(document.get());
}

void expectSameAsReference(const std::string& text) {
  for (uint32_t merge : {1u, 0u}) {
    for (uint32_t caseSensitive : {0u, 1u}) {
      for (uint32_t readFlags : {uint32_t(kIniReadStripDoubleQuotes), 0xFu}) {
        for (bool store : {false, true}) {
          SCOPED_TRACE("merge " + std::to_string(merge) + ", case-sensitive " + std::to_string(caseSensitive) +
                       ", read flags " + std::to_string(readFlags) + (store ? ", stores" : ", removals"));
          tDocument engine = newDocument();
          tReference reference(nIniReference::iniDocCreate());
          ASSERT_NE(reference, nullptr);
          engine->mergeDuplicates = reference->mergeDuplicates = merge;
          engine->caseSensitive = reference->caseSensitive = caseSensitive;
          engine->readFlags = reference->readFlags = readFlags;
          ASSERT_EQ(load(engine.get(), text), nIniReference::iniDocReadMemory(reference.get(), text.data(), text.size()));
          ASSERT_EQ(nIniCompare::contentsDiffer(engine.get(), reference.get()), "");
          ASSERT_EQ(nIniCompare::lookupsDiffer(engine.get(), reference.get()), "");
          engine->caseSensitive = reference->caseSensitive = caseSensitive ^ 1;
          ASSERT_EQ(nIniCompare::lookupsDiffer(engine.get(), reference.get()), "");
          if (store) EXPECT_EQ(nIniCompare::storesDiffer(engine.get(), reference.get()), "");
          else EXPECT_EQ(nIniCompare::removalsDiffer(engine.get(), reference.get()), "");
        }
      }
    }
  }
}

TEST(iniDocReadMemory, ReadsAsTheReferenceReaderDoes) {
  std::string value;
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"one large section", oneLargeSection()},
      {"alternating sections", alternatingSections()},
      {"many sections", manySections()},
      {"large sections taking turns", largeSectionsTakingTurns()},
      {"joined keys with trailing space", joinedKeysWithTrailingSpace()},
      {"orphans and colons", orphansAndColons()},
      {"written long value", writtenLongValue(&value)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectSameAsReference(c.text);
  }
}

TEST(iniDocReadMemory, WrittenLongValueReadsBackAsOneItem) {
  std::string value;
  const std::string text = writtenLongValue(&value);
  tDocument document = newDocument();
  ASSERT_EQ(load(document.get(), text), 0);
  const std::vector<tSectionView> sections = view(document.get());
  ASSERT_EQ(sections.size(), 1u);
  ASSERT_EQ(sections[0].items.size(), 2u);
  EXPECT_EQ(sections[0].items[0].key, "Power Line Freq");
  EXPECT_EQ(sections[0].items[0].value, value);
  EXPECT_EQ(sections[0].items[0].quote, kIniDoubleQuote);
}

}  // namespace
}  // namespace nKqTalvoren_16_2
