// The plain status record that lower layers fill through a reference: the first error that
// happens is the one that stays, with the component, source file and line that set it.
#pragma once
#include <cstdint>

#include "err/kqStatusCodes.h"

namespace nKqTalvoren_16_2 {

// Every status this library sets names this component.
constexpr const char* kComponentName = "kqtarvol";

class tStatus {
 public:
  static constexpr uint32_t kFullSize = 164;
  static constexpr uint32_t kComponentChars = 10;
  static constexpr uint32_t kFileChars = 101;
  static constexpr uint32_t kExtensionWords = 10;

  // A record that declares less than kFullSize carries the code only.
  explicit tStatus(uint32_t declaredSize = kFullSize);

  // Merge rule: an error is never replaced, a warning only by an error. True when stored.
  bool set(int32_t code, const char* component, const char* file, uint32_t line);
  // set() with this library's component name.
  bool set(int32_t code, const char* file, uint32_t line) { return set(code, kComponentName, file, line); }
  void clear();
  bool merge(const tStatus& other);

  int32_t getCode() const { return m_Code; }
  bool isError() const { return m_Code < 0; }
  bool isWarning() const { return m_Code > 0; }
  uint32_t getDeclaredSize() const { return m_Size; }
  const char* getComponent() const { return m_Component; }
  const char* getFile() const { return m_File; }
  uint32_t getLine() const { return m_Line; }
  const uint32_t* getExtension() const { return m_Extension; }
  // Stores details of the error in the extension words (at most kExtensionWords - 1, ended by a
  // zero word, as merge copies them); a record that declares less than kFullSize keeps none.
  void setExtension(const uint32_t* words, uint32_t count);

 private:
  uint32_t m_Size;
  int32_t m_Code;
  char m_Component[kComponentChars];
  char m_File[kFileChars];
  uint32_t m_Line;
  uint32_t m_Extension[kExtensionWords];
};

static_assert(sizeof(tStatus) == tStatus::kFullSize, "tStatus layout must be 164 bytes");

// The site of allocations that report -52000 through a status and have no site of their own.
constexpr const char* kAllocatorSiteFile = "pxidrivertools/containers/cAllocator";
constexpr uint32_t kAllocatorSiteLine = 44;
inline bool setOutOfMemory(tStatus& status) {
  return status.set(kqveskerr_memoryFull, kAllocatorSiteFile, kAllocatorSiteLine);
}

}  // namespace nKqTalvoren_16_2
