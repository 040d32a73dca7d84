// A small growable character buffer that never throws: every allocation failure or size overflow
// is reported as -52000 in a status and leaves the content as it was. Once allocated, the
// characters are always followed by a NUL, so data() can be handed to C functions.
#pragma once
#include <cstdint>

#include "err/tStatus.h"

namespace nKqTalvoren_16_2 {
namespace nKqPxiDriverTools_1_0 {

class cCharBuffer {
 public:
  // The first allocation makes room for at least this many characters.
  static constexpr uint32_t kMinimumCapacity = 127;

  cCharBuffer() = default;
  // Starts with a copy of the NUL-terminated text (none: empty).
  cCharBuffer(const char* text, tStatus& status);
  ~cCharBuffer();
  cCharBuffer(const cCharBuffer&) = delete;
  cCharBuffer& operator=(const cCharBuffer&) = delete;

  // Makes room for capacity characters (plus the NUL).
  void reserve(uint32_t capacity, tStatus& status);
  // Appends the characters [first, last); the range may lie inside this buffer.
  void append(const char* first, const char* last, tStatus& status);
  // Removes count characters from position on (clipped to what is there).
  void erase(uint32_t position, uint32_t count);

  // The characters, or null while the buffer was never allocated.
  const char* data() const { return m_Data; }
  // The characters as a NUL-terminated text, "" while never allocated.
  const char* text() const { return m_Data ? m_Data : ""; }
  uint32_t length() const { return m_Length; }
  uint32_t capacity() const { return m_Capacity; }

 private:
  char* m_Data = nullptr;
  uint32_t m_Capacity = 0;
  uint32_t m_Length = 0;
};

}  // namespace nKqPxiDriverTools_1_0
}  // namespace nKqTalvoren_16_2
