// Classification of single lines: the syntax rules of the library's data files.
#include <cstring>
#include <memory>

#include "iniFileTestSupport.h"

namespace nKqTalvoren_16_2 {
namespace {

TEST(iniParseLine, ClassifiesLines) {
  const struct {
    int colon;
    const char* line;
    int32_t kind;
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {0, "; comment", kIniLineComment, "", "", ""},
      {0, " \t ; note", kIniLineComment, "", "", ""},
      {0, ";", kIniLineComment, "", "", ""},
      {0, "[Foo]", kIniLineSection, "Foo", "", ""},
      {0, "  [ Foo ]", kIniLineSection, "Foo", "", ""},
      {0, "[Foo] anything ] else", kIniLineSection, "Foo", "", ""},
      {0, "[Two Words]", kIniLineSection, "Two Words", "", ""},
      {0, "[a=b;c]", kIniLineSection, "a=b;c", "", ""},
      {0, "[ [x] ]", kIniLineSection, "[x", "", ""},
      {0, "[]", kIniLineMalformed, "", "", ""},
      {0, "[ ]", kIniLineMalformed, "", "", ""},
      {0, "[Foo", kIniLineMalformed, "", "", ""},
      {0, "Key = 5 ; five", kIniLineKeyValue, "", "Key", "5 ; five"},
      {0, "  Key\t=\tv a l\t ", kIniLineKeyValue, "", "Key", "v a l"},
      {0, "a=b=c", kIniLineKeyValue, "", "a", "b=c"},
      {0, "Two Words = x", kIniLineKeyValue, "", "Two Words", "x"},
      {0, "Key=\"\"", kIniLineKeyValue, "", "Key", "\"\""},
      {0, "Key = \"a\"b\"", kIniLineKeyValue, "", "Key", "\"a\"b\""},
      {0, "Path=C:\\dir\\x", kIniLineKeyValue, "", "Path", "C:\\dir\\x"},
      {0, "Key=", kIniLineKeyEmptyValue, "", "Key", ""},
      {0, "Key =   ", kIniLineKeyEmptyValue, "", "Key", ""},
      {0, "=5", kIniLineMalformed, "", "", ""},
      {0, "  = 5", kIniLineMalformed, "", "", ""},
      {0, "no separator", kIniLineMalformed, "", "", ""},
      {0, "", kIniLineMalformed, "", "", ""},
      {0, " \t ", kIniLineMalformed, "", "", ""},
      {0, "Name: value", kIniLineMalformed, "", "", ""},
      {0, "Name := value", kIniLineKeyValue, "", "Name :", "value"},
      {1, "Name: value", kIniLineKeyValue, "", "Name", "value"},
      {1, "Name := value", kIniLineKeyValue, "", "Name", "value"},
      {1, "a=b:c", kIniLineKeyValue, "", "a", "b:c"},
      {1, "a:b=c", kIniLineKeyValue, "", "a", "b=c"},
      {1, "a::b", kIniLineKeyValue, "", "a", ":b"},
      {1, ":x", kIniLineMalformed, "", "", ""},
      {1, "a:", kIniLineKeyEmptyValue, "", "a", ""},
      {1, "[S:1]", kIniLineSection, "S:1", "", ""},
      {0, "\xC3\xA4=\xE2\x82\xAC", kIniLineKeyValue, "", "\xC3\xA4", "\xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("colon ") + std::to_string(c.colon) + " \"" + c.line + "\"");
    // The line alone in a buffer of its own length, without a NUL after it, so that the
    // sanitizer sees any read past its end.
    const size_t size = std::strlen(c.line);
    std::unique_ptr<char[]> text(new char[size]);
    std::memcpy(text.get(), c.line, size);
    tIniLine line{};
    line.text = {text.get(), size};
    iniParseLine(&line, c.colon != 0);
    ASSERT_EQ(line.kind, c.kind);
    const std::string name(line.name.begin, line.name.length);
    const std::string value(line.value.begin, line.value.length);
    if (c.kind == kIniLineSection) {
      EXPECT_EQ(name, c.section);
    } else if (c.kind == kIniLineKeyValue || c.kind == kIniLineKeyEmptyValue) {
      EXPECT_EQ(name, c.key);
      EXPECT_EQ(value, c.value);
    }
  }
}

}  // namespace
}  // namespace nKqTalvoren_16_2
