// kqtarvol-probe: loads kqtarvol.dll exactly as a host does (by name, functions by ordinal),
// opens the controller list and prints what it holds.
// Exit codes: 0 a controller was found, 1 none was found, 2 an error.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <initializer_list>

#include "kqtarvol.h"

namespace {

template <typename T>
T resolve(HMODULE module, WORD ordinal) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

}  // namespace

int main() {
  HMODULE module = LoadLibraryA("kqtarvol.dll");
  if (module == nullptr) {
    std::printf("error: kqtarvol.dll could not be loaded (Windows error %lu)\n", GetLastError());
    return 2;
  }
  auto openList = resolve<nKQTALVOREN100_openList_t>(module, 101);
  auto closeList = resolve<nKQTALVOREN100_closeList_t>(module, 102);
  auto getNthItem = resolve<nKQTALVOREN100_getNthItem_t>(module, 103);
  auto getU32 = resolve<nKQTALVOREN100_getU32Attribute_t>(module, 104);
  auto getString = resolve<nKQTALVOREN100_getStringAttribute_t>(module, 105);
  auto getMap = resolve<nKQTALVOREN100_getControllerIDSELMap_t>(module, 106);
  if (!openList || !closeList || !getNthItem || !getU32 || !getString || !getMap) {
    std::printf("error: kqtarvol.dll lacks an export at ordinals 101 to 106\n");
    return 2;
  }

  uint32_t count = 0;
  kqtarvol_handle list = nullptr;
  int32_t code = openList(&count, &list);
  if (code != 0) {
    std::printf("error: openList returned %ld\n", static_cast<long>(code));
    return 2;
  }
  std::printf("items: %lu\n", static_cast<unsigned long>(count));
  if (count == 0) {
    std::printf("no supported controller was found\n");
    return 1;
  }
  int exitCode = 0;
  kqtarvol_handle item = nullptr;
  if ((code = getNthItem(list, 0, &item)) != 0) {
    std::printf("error: getNthItem returned %ld\n", static_cast<long>(code));
    exitCode = 2;
  } else {
    const struct { uint32_t id; const char* name; } strings[] = {
        {KQTARVOL_ATTR_VENDOR, "vendor"}, {KQTARVOL_ATTR_MODEL, "model"}, {KQTARVOL_ATTR_SLOT_PATH, "slot path"}};
    for (const auto& s : strings) {
      const char* text = nullptr;
      code = getString(item, s.id, &text);
      if (code == 0) std::printf("%s: %s\n", s.name, text);
      else std::printf("%s: error %ld\n", s.name, static_cast<long>(code));
    }
    for (uint32_t id : {KQTARVOL_ATTR_U32_0, KQTARVOL_ATTR_U32_10000, KQTARVOL_ATTR_BRIDGE}) {
      uint32_t value = 0;
      code = getU32(item, id, &value);
      if (code == 0) std::printf("u32 0x%05lX: %lu\n", static_cast<unsigned long>(id), static_cast<unsigned long>(value));
      else std::printf("u32 0x%05lX: error %ld\n", static_cast<unsigned long>(id), static_cast<long>(code));
    }
    const uint8_t* map = nullptr;
    if (getMap(list, &map) == 0) {
      std::printf("IDSEL map:");
      for (int i = 0; i < 32; ++i) std::printf(" %02X", map[i]);
      std::printf("\n");
    }
  }
  closeList(list);
  FreeLibrary(module);
  return exitCode;
}
