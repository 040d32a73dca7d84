// Merge rule of the plain status record.
#include "err/tStatus.h"

#include <cstring>

namespace nKqTalvoren_16_2 {

namespace {

// Copies at most maxChars characters and fills the rest of the field with NUL.
void copyPadded(char* field, size_t fieldSize, const char* text, size_t maxChars) {
  // Clearing first supplies the terminating NUL, as long as maxChars stays below fieldSize.
  std::memset(field, 0, fieldSize);
  if (text == nullptr) return;
  size_t length = std::strlen(text);
  std::memcpy(field, text, length < maxChars ? length : maxChars);
}

}  // namespace

tStatus::tStatus(uint32_t declaredSize) : m_Size(declaredSize), m_Code(0), m_Line(0) {
  std::memset(m_Component, 0, sizeof m_Component);
  std::memset(m_File, 0, sizeof m_File);
  std::memset(m_Extension, 0, sizeof m_Extension);
}

bool tStatus::set(int32_t code, const char* component, const char* file, uint32_t line) {
  const int32_t old = m_Code;
  // With a warning 5 stored, 7 and 0 are refused but -3 is taken; with -3 stored, nothing is.
  if (old == 0 && code == 0) return false;
  if (old < 0) return false;
  if (old > 0 && code >= 0) return false;

  m_Code = code;
  if (m_Size < kFullSize) return true;

  copyPadded(m_Component, sizeof m_Component, component, kComponentChars - 1);
  const size_t fileLength = file ? std::strlen(file) : 0;
  const size_t maxFile = kFileChars - 1;
  if (fileLength <= maxFile) {
    copyPadded(m_File, sizeof m_File, file, maxFile);
  } else {
    // Keep both ends of an over-long path: the start names the tree, the end the file.
    std::memset(m_File, 0, sizeof m_File);
    // 49 + 2 + 49 fills 100 of the 101 bytes, and the memset leaves the NUL in the last. A path of
    // 101 characters loses only those at indexes 49 to 51.
    std::memcpy(m_File, file, 49);
    m_File[49] = '.';
    m_File[50] = '.';
    std::memcpy(m_File + 51, file + fileLength - 49, 49);
  }
  m_Line = line;
  // A zero first word means an empty extension, so the words of a replaced warning do not stay
  // attached to the new error.
  m_Extension[0] = 0;
  return true;
}

void tStatus::setExtension(const uint32_t* words, uint32_t count) {
  if (m_Size < kFullSize) return;
  // One word is reserved for the terminator: with count 12, nine words are copied and the zero
  // lands at index 9.
  if (count > kExtensionWords - 1) count = kExtensionWords - 1;
  for (uint32_t i = 0; i < count; ++i) m_Extension[i] = words[i];
  m_Extension[count] = 0;
}

void tStatus::clear() {
  m_Code = 0;
  if (m_Size < kFullSize) return;
  std::memset(m_Component, 0, sizeof m_Component);
  std::memset(m_File, 0, sizeof m_File);
  m_Line = 0;
  m_Extension[0] = 0;
}

bool tStatus::merge(const tStatus& other) {
  const bool otherFull = other.m_Size >= kFullSize;
  const bool stored = set(other.m_Code, otherFull ? other.m_Component : "",
                          otherFull ? other.m_File : "", otherFull ? other.m_Line : 0);
  if (stored && otherFull && m_Size >= kFullSize) {
    for (uint32_t i = 0; i < kExtensionWords; ++i) {
      m_Extension[i] = other.m_Extension[i];
      if (other.m_Extension[i] == 0) break;
    }
  }
  return stored;
}

}  // namespace nKqTalvoren_16_2
