// The few Windows calls of the probe's own that the library's platform layer does not offer:
// loading a library by name as a host does, the path of a loaded library and the version
// resource of a file. Paths are UTF-8.
#pragma once
#include <cstdint>
#include <string>

namespace nKqTalvoren_16_2 {
namespace nKqProbe {
namespace nProbePlatform {

// A library loaded by name with the standard search order, as hosts load kqtarvol.dll; null
// with the Windows error number on failure.
void* loadLibraryByName(const char* name, uint32_t& win32Error);
void* libraryOrdinal(void* module, uint16_t ordinal);
void freeLibrary(void* module);

// The full path of a module this process has loaded.
std::string modulePath(void* module);

// What the version resource of a file says.
struct tFileVersion {
  bool m_Present = false;          // false: the file has no version resource
  uint16_t m_Parts[4] = {0, 0, 0, 0};  // FILEVERSION
  std::string m_SpecialBuild;       // the StringFileInfo value "SpecialBuild"
};
bool readFileVersion(const std::string& path, tFileVersion& version);

}  // namespace nProbePlatform
}  // namespace nKqProbe
}  // namespace nKqTalvoren_16_2
