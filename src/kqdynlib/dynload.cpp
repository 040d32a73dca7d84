// The run-time loader of the driver libraries.
#include "kqdynlib/dynload.h"

#include <new>
#include <string>

namespace nKqTalvoren_16_2 {

namespace {

// Opens driver libraries and looks up their functions at run time, turning a failure into an error
// code plus JSON details. kqdynlib_load() converts the path through tWideBuffer before asking the
// platform, and kqdynlib_symbol() looks up one name in a loaded module; both hand the platform's
// error to addLoadDetails(). kqdynlib_resolve() wraps the lookup and decides whether a miss
// reaches the caller's status.
constexpr const char* kDynloadFile = "kqdynlib\\dynload";
const tErrorSite kSiteLoad = {kDynloadFile, 49, kComponentName, "kqveskerr_invalidParameter"};
const tErrorSite kSiteSymbol = {kDynloadFile, 132, kComponentName, "kqveskerr_invalidParameter"};
const tErrorSite kSitePathMemory = {"kqhtl/err/Allocator", 33, kComponentName, "kqveskerr_memoryFull"};

constexpr uint32_t kInitialWideRoom = 127;
// Just enough for an empty object: two braces, the NUL and the marker byte make 4.
constexpr uint32_t kDetailsStartCapacity = 4;

// Appends "kqdynlib_debug" (the debug text and one more string entry) and, behind it at the top
// level, "internal_error" with the platform's error.
void addLoadDetails(tJsonStatus& status, const char* debug, const char* key, const char* value,
                    uint32_t win32Error) {
  status.allocate(kDetailsStartCapacity);
  const tGrowStep grow = status.growStep();
  char* p = findInsertionPoint(status.details());
  // Growing may move the text, so p must be taken anew from each writer's result.
  p = addObjectEntry(p, "kqdynlib_debug", grow);
  p = addStringEntry(p, "debug", debug, grow);
  p = addStringEntry(p, key, value ? value : "", grow);
  // This check has to precede p + 1: one added to a null position is no longer null, and the
  // writers would not skip it.
  if (p == nullptr) return;
  p = addObjectEntry(p + 1, "internal_error", grow);  // one byte behind the nested object's brace
  p = addStringEntry(p, "api", "win32", grow);
  p = addUnsignedEntry(p, "code", win32Error, grow);
  std::string message;
  if (p != nullptr && nWinlap::GetSystemErrorMessage(win32Error, message)) {
    addStringEntry(p, "string", message.c_str(), grow);
  }
}

}  // namespace

tWideBuffer::~tWideBuffer() { delete[] m_Data; }

bool tWideBuffer::append(char16_t unit) {
  if (m_Data == nullptr || m_Length == m_Room) {
    const uint64_t needed = static_cast<uint64_t>(m_Length) + 1;
    // Room goes 127, 190, 285 and so on; the 64-bit sum cannot wrap before the limit is checked.
    uint64_t room = m_Data == nullptr ? kInitialWideRoom : static_cast<uint64_t>(m_Room) + m_Room / 2;
    if (room < needed) room = needed;
    if (room >= 0x7FFFFFFFull) return false;
    char16_t* storage = new (std::nothrow) char16_t[static_cast<size_t>(room) + 1];
    if (storage == nullptr) return false;
    for (uint32_t i = 0; i < m_Length; ++i) storage[i] = m_Data[i];
    delete[] m_Data;
    m_Data = storage;
    m_Room = static_cast<uint32_t>(room);
  }
  m_Data[m_Length++] = unit;
  m_Data[m_Length] = u'\0';
  return true;
}

bool kqdynlib_decodeUtf8(const char* text, tWideBuffer& out) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  while (*p) {
    const unsigned char lead = *p++;
    uint32_t cp = lead;
    int following = 0;
    if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F;
      following = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F;
      following = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07;
      following = 3;
    }
    for (; following > 0; --following) {
      if (*p == '\0') {  // cut off by the end: never look past the NUL
        cp = 0xFFFD;
        break;
      }
      // Each following byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
      cp = (cp << 6) | (*p++ & 0x3F);
    }
    if (cp > 0xFFFF) {
      // U+1F600 becomes D83D DE00: 0xF600 >> 10 is 0x3D, and the low ten bits are 0x200.
      // Subtracting 0x10000 leaves those ten bits alone, so the second unit takes them straight
      // from cp.
      if (!out.append(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)))) return false;
      if (!out.append(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)))) return false;
    } else if (!out.append(static_cast<char16_t>(cp))) {
      return false;
    }
  }
  return true;
}

nWinlap::tScopedModule kqdynlib_load(const char* path, tJsonStatus& status) {
  if (status.isError()) return nWinlap::tScopedModule();
  if (path == nullptr) path = "";
  tWideBuffer widePath;
  if (!kqdynlib_decodeUtf8(path, widePath)) status.setFromSite(kqveskerr_memoryFull, kSitePathMemory);
  uint32_t win32Error = 0;
  nWinlap::tScopedModule module(nWinlap::LoadLibraryFromSafeDirectories(widePath.data(), win32Error));
  if (module.isValid()) return module;
  if (status.setFromSite(kqveskerr_invalidParameter, kSiteLoad)) {
    addLoadDetails(status, "failed to kqdynlib_load library", "path", path, win32Error);
  }
  return module;
}

void* kqdynlib_symbol(nWinlap::tModuleHandle module, const char* name, tJsonStatus& status) {
  if (status.isError()) return nullptr;
  uint32_t win32Error = 0;
  void* address = nWinlap::GetLibrarySymbol(module, name, win32Error);
  if (address != nullptr) return address;
  if (status.setFromSite(kqveskerr_invalidParameter, kSiteSymbol)) {
    addLoadDetails(status, "failed to get symbol", "kqdynlib_symbol", name, win32Error);
  }
  return nullptr;
}

bool kqdynlib_resolve(void*& address, nWinlap::tModuleHandle module, const char* name, bool required,
                      tJsonStatus& status) {
  address = nullptr;
  // After an earlier failure an optional function still yields true with a null address, so the
  // result alone does not tell the caller that the status holds an error.
  if (status.isError()) return !required;
  if (required) {
    address = kqdynlib_symbol(module, name, status);
    return address != nullptr;
  }
  // The lookup's error and details go into this local status and vanish with it; a null address is
  // the caller's only sign, to be tested before the function is called.
  tJsonStatus absent;  // an optional function's absence is no failure
  address = kqdynlib_symbol(module, name, absent);
  return true;
}

}  // namespace nKqTalvoren_16_2
