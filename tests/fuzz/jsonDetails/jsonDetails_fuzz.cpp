// Details insertion and growth after arbitrary texts. Input: a details text, a NUL, then values
// separated by NULs; each value is added as a string, an unsigned, an object or a site entry,
// chosen by its first byte. A valid JSON object must stay valid JSON, and the buffer
// layout (text, NULs, marker 'J') must hold after every write.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "err/tJsonStatus.h"
#include "support/strictJson.h"

using namespace nKqTalvoren_16_2;

namespace {

void checkLayout(const tJsonStatus& status) {
  const char* buffer = status.getDetails();
  if (buffer == nullptr) return;
  const uint32_t capacity = status.getCapacity();
  if (buffer[capacity - 1] != 'J') std::abort();
  for (size_t i = std::strlen(buffer); i < capacity - 1; ++i) {
    if (buffer[i] != '\0') std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) parts.emplace_back();
    else parts.back().push_back(static_cast<char>(data[i]));
  }
  tJsonStatus status;
  if (status.resetDetails(parts[0].c_str()) == nullptr) return 0;
  checkLayout(status);
  // A valid text's first character names its outermost value.
  const bool wasValid = kqtest::tStrictJson::isValid(parts[0]);
  const char first = wasValid ? parts[0][parts[0].find_first_not_of(" \t\r\n")] : '\0';
  char* position = findInsertionPoint(status.details());
  if ((first == '{' || first == '[') && position == nullptr) std::abort();  // valid containers scan
  // Entries are key-value pairs: only an object stays valid JSON when they go in.
  const bool objectText = first == '{';
  for (size_t i = 1; i < parts.size() && position; ++i) {
    const std::string& value = parts[i];
    const unsigned choice = value.empty() ? 0 : static_cast<unsigned char>(value[0]) % 4;
    switch (choice) {
      case 0: position = addStringEntry(position, value.c_str(), value.c_str(), status.growStep()); break;
      case 1: position = addUnsignedEntry(position, value.c_str(), static_cast<uint32_t>(value.size()), status.growStep()); break;
      case 2: position = addObjectEntry(position, value.c_str(), status.growStep()); break;
      default: {
        const tErrorSite site = {value.c_str(), static_cast<uint32_t>(value.size()), "kqtarvol", value.c_str()};
        tJsonStatus fresh;
        fresh.setFromSite(-52005, site);
        if (!kqtest::tStrictJson::isValid(fresh.getDetails())) std::abort();
        checkLayout(fresh);
        break;
      }
    }
    checkLayout(status);
    if (objectText && !kqtest::tStrictJson::isValid(status.getDetails())) std::abort();
  }
  return 0;
}
