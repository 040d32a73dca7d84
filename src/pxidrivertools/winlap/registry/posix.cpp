// The POSIX registry: keys and values held in process memory, filled by tests through
// nRegistryStore and read through the registry calls with the results the Windows functions give.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "pxidrivertools/winlap/registry/kqRegistry.h"
#include "pxidrivertools/winlap/registry/kqRegistryStore.h"

namespace nKqTalvoren_16_2 {
namespace nWinlap {

namespace {

// Keeps an in-memory tree of registry keys in one map guarded by one mutex, and offers it both to
// the store functions that fill it and to the three calls of the native table. Paths and names are
// folded to lower case on the way in, so later comparisons are plain string matches. An open
// handle is a heap copy of the folded path, not a pointer into the map, and each query looks the
// key up again.
struct tValue {
  uint32_t m_Type;
  std::string m_Data;
};

// Values by lower-cased name, keyed by lower-cased path.
struct tStore {
  std::mutex m_Lock;
  std::map<std::string, std::map<std::string, tValue>> m_Keys;
};

tStore& store() {
  static tStore instance;
  return instance;
}

// Folds ASCII letters only; other bytes pass unchanged, so "Ab\C1" becomes "ab\c1".
std::string fold(const std::string& text) {
  std::string folded = text;
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return folded;
}

// Every key along the path exists once a key below it exists; the root is the empty path.
void createLocked(tStore& s, const std::string& path) {
  // Indexing creates a missing key and keeps the values of an existing one. For "a\b\c" the loop
  // then adds "a\b" and "a". The caller must hold m_Lock, which is not recursive.
  s.m_Keys[path];
  for (size_t at = path.rfind('\\'); at != std::string::npos && at > 0; at = path.rfind('\\', at - 1)) {
    s.m_Keys[path.substr(0, at)];
  }
}

}  // namespace

namespace nRegistryStore {

void CreateKey(const std::string& keyPath) {
  tStore& s = store();
  std::lock_guard<std::mutex> lock(s.m_Lock);
  createLocked(s, fold(keyPath));
}

void SetValue(const std::string& keyPath, const std::string& valueName, uint32_t type, const std::string& data) {
  tStore& s = store();
  std::lock_guard<std::mutex> lock(s.m_Lock);
  const std::string path = fold(keyPath);
  createLocked(s, path);
  s.m_Keys[path][fold(valueName)] = tValue{type, data};
}

void RemoveKey(const std::string& keyPath) {
  tStore& s = store();
  std::lock_guard<std::mutex> lock(s.m_Lock);
  const std::string path = fold(keyPath);
  // The trailing backslash limits the prefix match to real subkeys: removing "a\b" takes "a\b\c"
  // but leaves "a\bc".
  const std::string below = path + "\\";
  for (auto it = s.m_Keys.begin(); it != s.m_Keys.end();) {
    if (it->first == path || it->first.compare(0, below.size(), below) == 0) {
      it = s.m_Keys.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace nRegistryStore

namespace {

uint32_t openKey(const char* keyPath, tRegistryHandle* key) {
  const std::string path = fold(keyPath ? keyPath : "");
  tStore& s = store();
  std::lock_guard<std::mutex> lock(s.m_Lock);
  // The root opens even when the map has no entry for it.
  if (!path.empty() && s.m_Keys.count(path) == 0) return kWin32FileNotFound;
  *key = new std::string(path);
  return 0;
}

uint32_t queryValue(tRegistryHandle key, const char* valueName, uint32_t* type, unsigned char* data, uint32_t* size) {
  const std::string& path = *static_cast<std::string*>(key);
  tStore& s = store();
  std::lock_guard<std::mutex> lock(s.m_Lock);
  const auto found = s.m_Keys.find(path);
  // A handle outlives RemoveKey, so a path that has vanished since opening is reported as a
  // deleted key.
  if (found == s.m_Keys.end()) return path.empty() ? kWin32FileNotFound : kWin32KeyDeleted;
  const auto value = found->second.find(fold(valueName ? valueName : ""));
  if (value == found->second.end()) return kWin32FileNotFound;

  const std::string& bytes = value->second.m_Data;
  *type = value->second.m_Type;
  // The buffer size is saved before it is overwritten. Type and full size are set even for a size
  // query or a short buffer, so the caller learns how much to allocate.
  const uint32_t available = *size;
  *size = uint32_t(bytes.size());
  if (data == nullptr) return 0;
  if (available < bytes.size()) return kWin32MoreData;
  bytes.copy(reinterpret_cast<char*>(data), bytes.size());
  return 0;
}

uint32_t closeKey(tRegistryHandle key) {
  delete static_cast<std::string*>(key);
  return 0;
}

}  // namespace

const tRegistryCalls& nativeRegistryCalls() {
  static const tRegistryCalls calls = {openKey, queryValue, closeKey};
  return calls;
}

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
