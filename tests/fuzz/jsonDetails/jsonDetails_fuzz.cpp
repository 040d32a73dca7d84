// Details insertion and growth after arbitrary texts. Input: a details text, a NUL, then values
// separated by NULs; each value is added as a string, an unsigned, an object or a site entry,
// chosen by its first byte. The buffer layout (text, NULs, marker 'J') must hold after the
// writes, and a valid container must be found by the scanner.
//
// A valid JSON object must end as valid JSON holding exactly what a model of the writes says:
// its own members unchanged, then the entries in the order they were written, each string and
// unsigned entry with its key and value, and each object entry holding the entries written
// after it (the writer goes on inside it). The text is checked once, after the last write; the
// site entry of a fresh status must name the site's fields in the fixed order.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "err/tJsonStatus.h"
#include "support/strictJson.h"

using namespace nKqTalvoren_16_2;
using kqtest::tStrictJson;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void checkLayout(const tJsonStatus& status) {
  const char* buffer = status.getDetails();
  if (buffer == nullptr) return;
  const uint32_t capacity = status.getCapacity();
  check(buffer[capacity - 1] == 'J');
  for (size_t i = std::strlen(buffer); i < capacity - 1; ++i) check(buffer[i] == '\0');
}

enum class tKind { kString, kUnsigned, kObject };

struct tWrite {
  tKind kind;
  std::string key;
  std::string value;  // the string, or the unsigned number in decimal
};

bool isString(const std::string& json, const std::string& expected) {
  std::string decoded;
  return tStrictJson::decodeString(json, &decoded) && decoded == expected;
}

// The members of the object whose value spans [begin, end) at the given depth, in text order.
std::vector<const tStrictJson::tMember*> membersWithin(const std::vector<std::vector<tStrictJson::tMember>>& byDepth,
                                                       size_t depth, size_t begin, size_t end) {
  std::vector<const tStrictJson::tMember*> found;
  if (depth >= byDepth.size()) return found;
  const auto& level = byDepth[depth];
  auto it = std::lower_bound(level.begin(), level.end(), begin,
                             [](const tStrictJson::tMember& m, size_t at) { return m.valueBegin < at; });
  for (; it != level.end() && it->valueBegin < end; ++it) found.push_back(&*it);
  return found;
}

// The final text against the model: the original object's members, then the writes, each object
// write opening the level that holds the writes after it.
void checkAgainstModel(const std::string& text, const std::vector<std::pair<std::string, std::string>>& original,
                       const std::vector<tWrite>& writes) {
  std::vector<tStrictJson::tMember> all;
  check(tStrictJson::allMembers(text, &all));
  std::vector<std::vector<tStrictJson::tMember>> byDepth;
  for (auto& member : all) {
    if (byDepth.size() <= size_t(member.depth)) byDepth.resize(member.depth + 1);
    byDepth[member.depth].push_back(std::move(member));
  }
  size_t next = 0;  // the next write to find
  size_t begin = 0, end = text.size();
  for (size_t depth = 0;; ++depth) {
    const auto members = membersWithin(byDepth, depth, begin, end);
    const size_t own = depth == 0 ? original.size() : 0;
    size_t last = next;
    while (last < writes.size() && writes[last].kind != tKind::kObject) ++last;
    const size_t count = std::min(last + 1, writes.size()) - next;
    check(members.size() == own + count);
    for (size_t i = 0; i < own; ++i) {
      check(members[i]->key == original[i].first);
      check(text.compare(members[i]->valueBegin, members[i]->valueEnd - members[i]->valueBegin, original[i].second) == 0);
    }
    for (size_t i = 0; i < count; ++i) {
      const tWrite& write = writes[next + i];
      const tStrictJson::tMember& got = *members[own + i];
      const std::string value = text.substr(got.valueBegin, got.valueEnd - got.valueBegin);
      check(got.key == write.key);
      switch (write.kind) {
        case tKind::kString: check(isString(value, write.value)); break;
        case tKind::kUnsigned: check(value == write.value); break;
        case tKind::kObject: check(value.front() == '{' && value.back() == '}'); break;
      }
    }
    if (last >= writes.size()) return;
    begin = members.back()->valueBegin;
    end = members.back()->valueEnd;
    next = last + 1;
  }
}

void checkSiteEntry(const std::string& value) {
  const tErrorSite site = {value.c_str(), static_cast<uint32_t>(value.size()), "kqtarvol", value.c_str()};
  tJsonStatus fresh;
  check(fresh.setFromSite(-52005, site));
  checkLayout(fresh);
  std::vector<std::pair<std::string, std::string>> members;
  check(tStrictJson::orderedMembers(fresh.getDetails(), &members));
  check(members.size() == 4);
  check(members[0].first == "error_constant" && isString(members[0].second, value));
  check(members[1].first == "file" && isString(members[1].second, value));
  check(members[2].first == "line" && members[2].second == std::to_string(value.size()));
  check(members[3].first == "component" && isString(members[3].second, "kqtarvol"));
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
  std::vector<std::pair<std::string, std::string>> original;
  const bool objectText = tStrictJson::orderedMembers(parts[0], &original);
  const bool wasValid = objectText || tStrictJson::isValid(parts[0]);
  const char first = wasValid ? parts[0][parts[0].find_first_not_of(" \t\r\n")] : '\0';
  char* position = findInsertionPoint(status.details());
  check(!((first == '{' || first == '[') && position == nullptr));  // valid containers scan

  std::vector<tWrite> writes;
  size_t objects = 0;
  for (size_t i = 1; i < parts.size() && position; ++i) {
    const std::string& value = parts[i];
    const unsigned choice = value.empty() ? 0 : static_cast<unsigned char>(value[0]) % 4;
    switch (choice) {
      case 0:
        position = addStringEntry(position, value.c_str(), value.c_str(), status.growStep());
        writes.push_back({tKind::kString, value, value});
        break;
      case 1:
        position = addUnsignedEntry(position, value.c_str(), static_cast<uint32_t>(value.size()), status.growStep());
        writes.push_back({tKind::kUnsigned, value, std::to_string(value.size())});
        break;
      case 2:
        position = addObjectEntry(position, value.c_str(), status.growStep());
        writes.push_back({tKind::kObject, value, ""});
        ++objects;
        break;
      default:
        checkSiteEntry(value);
        break;
    }
    check(status.getDetails()[status.getCapacity() - 1] == 'J');
    // Inside an object the writes only fail when growing would nest deeper than the scanner
    // follows.
    if (objectText && position == nullptr) {
      check(objects + 1 > size_t(tStrictJson::kMaxDepth));
      return 0;
    }
  }
  checkLayout(status);
  if (objectText) checkAgainstModel(status.getDetails(), original, writes);
  return 0;
}
