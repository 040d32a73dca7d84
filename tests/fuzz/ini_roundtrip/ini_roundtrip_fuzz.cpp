// What the INI file class's setters accept comes back after Save and Open. Input: a sequence of
// operations, each one byte choosing it, then its texts, each a length byte and that many bytes:
// SetString (section, key, value), SetI32 / SetU32 / SetHex (section, key, value: its first
// four bytes), SetStringList (section, key, value split at ','), RemoveKey (section, key),
// RemoveSection (section), RenameSection (section, new name). A setter may refuse; what it
// accepted is in the file.
//
// The operations run on an empty file opened through the class; it is saved, and a second
// object opens it. Both must list the same sections, and answer HasKey and GetString alike for
// every section and key the operations named; and the second object, saved again, must write
// the same bytes, so that nothing was added, lost, reordered or changed. Renaming onto an
// existing name makes two sections of one name, which a reread merges: such inputs stop before
// the comparison.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "err/tStatus.h"
#include "pxidrivertools/inifile/cIniFile.h"

using namespace nKqTalvoren_16_2;
using nKqPxiDriverTools_1_0::cIniFile;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

struct tInput {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool done() const { return at >= size; }
  uint8_t byte() { return at < size ? data[at++] : 0; }
  std::string text() {
    const size_t length = byte();
    const size_t take = length < size - at ? length : size - at;
    std::string out(reinterpret_cast<const char*>(data + at), take);
    at += take;
    return out;
  }
};

const std::string& temporaryPath() {
  static const std::string path = [] {
    char pattern[] = "/tmp/kq-fuzz-roundtrip-XXXXXX";
    check(mkdtemp(pattern) != nullptr);
    return std::string(pattern) + "/file.ini";
  }();
  return path;
}

std::string readFile(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  check(file != nullptr);
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) != 0;) text.append(buffer, got);
  std::fclose(file);
  return text;
}

void writeFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  check(file != nullptr);
  check(std::fwrite(text.data(), 1, text.size(), file) == text.size());
  check(std::fclose(file) == 0);
}

uint32_t number(const std::string& text) {
  uint32_t value = 0;
  std::memcpy(&value, text.data(), text.size() < 4 ? text.size() : 4);
  return value;
}

tStringList split(const std::string& text) {
  tStringList list;
  size_t begin = 0;
  for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', begin)) {
    list.push_back(text.substr(begin, comma - begin));
    begin = comma + 1;
  }
  list.push_back(text.substr(begin));
  return list;
}

// Runs the operations; false when they made two sections of one name.
bool apply(cIniFile& file, tInput& input, std::set<std::pair<std::string, std::string>>* named) {
  while (!input.done()) {
    const uint8_t operation = input.byte() % 8;
    const std::string section = input.text();
    const std::string key = operation != 6 ? input.text() : std::string();
    const std::string value = operation <= 4 ? input.text() : std::string();
    tStatus status;
    switch (operation) {
      case 0: file.SetString(section.c_str(), key.c_str(), value.c_str(), status); break;
      case 1: file.SetI32(section.c_str(), key.c_str(), int32_t(number(value)), status); break;
      case 2: file.SetU32(section.c_str(), key.c_str(), number(value), status); break;
      case 3: file.SetHex(section.c_str(), key.c_str(), number(value), status); break;
      case 4: file.SetStringList(section.c_str(), key.c_str(), split(value), status); break;
      case 5: file.RemoveKey(section.c_str(), key.c_str(), status); break;
      case 6: file.RemoveSection(section.c_str(), status); break;
      default: {
        tStatus probe;
        if (file.HasSection(key.c_str(), probe)) return false;
        file.RenameSection(section.c_str(), key.c_str(), status);
        break;
      }
    }
    if (operation != 6) named->insert({section, key});
    named->insert({section, ""});
  }
  tStatus status;
  tStringVector names;
  file.GetSectionNames(names, status);
  check(!status.isError());
  return std::set<std::string>(names.begin(), names.end()).size() == names.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = temporaryPath();
  writeFile(path, "");
  tInput input{data, size};
  std::set<std::pair<std::string, std::string>> named;
  {
    cIniFile writer;
    tStatus status;
    writer.Open(path.c_str(), 0, status);
    check(!status.isError());
    if (!apply(writer, input, &named)) return 0;
    writer.Save(status);
    check(!status.isError());

    cIniFile reader;
    reader.Open(path.c_str(), 0, status);
    check(!status.isError());
    tStringVector written, read;
    writer.GetSectionNames(written, status);
    reader.GetSectionNames(read, status);
    check(!status.isError() && written == read);
    for (const auto& name : named) {
      tStatus a, b;
      check(writer.HasSection(name.first.c_str(), a) == reader.HasSection(name.first.c_str(), b));
      check(writer.HasKey(name.first.c_str(), name.second.c_str(), a) ==
            reader.HasKey(name.first.c_str(), name.second.c_str(), b));
      std::string x = "none", y = "none";
      writer.GetString(name.first.c_str(), name.second.c_str(), x, a);
      reader.GetString(name.first.c_str(), name.second.c_str(), y, b);
      check(a.getCode() == b.getCode() && x == y);
    }
    const std::string first = readFile(path);
    reader.Save(status);
    check(!status.isError());
    check(readFile(path) == first);
  }
  return 0;
}
