// Loading a driver library and resolving its functions at run time. Failures are described in
// a detail status: the site, what was being loaded, and the platform's error with its message.
// Both functions do nothing when the status already holds an error, so in a sequence of calls
// only the first failure is described.
#pragma once
#include <cstdint>

#include "err/tJsonStatus.h"
#include "pxidrivertools/winlap/dynlib/kqDynLib.h"

namespace nKqTalvoren_16_2 {

// Loads the library named by the NUL-terminated UTF-8 path; an invalid handle on failure
// (-52005, or -52000 when memory ran out while converting the path).
nWinlap::tScopedModule kqdynlib_load(const char* path, tJsonStatus& status);

// The address of the exported function name, or null on failure (-52005).
void* kqdynlib_symbol(nWinlap::tModuleHandle module, const char* name, tJsonStatus& status);

// A function of a driver's table: a required one that is missing fails like kqdynlib_symbol; an
// optional one may be missing (null address, no failure). After an earlier failure nothing is
// looked up. True when loading may go on.
bool kqdynlib_resolve(void*& address, nWinlap::tModuleHandle module, const char* name, bool required,
                      tJsonStatus& status);

// A growable UTF-16 buffer that keeps a NUL unit behind its contents and never throws.
class tWideBuffer {
 public:
  tWideBuffer() = default;
  ~tWideBuffer();
  tWideBuffer(const tWideBuffer&) = delete;
  tWideBuffer& operator=(const tWideBuffer&) = delete;

  // False when memory ran out; the contents stay as they were.
  bool append(char16_t unit);
  const char16_t* data() const { return m_Data ? m_Data : u""; }
  uint32_t length() const { return m_Length; }

 private:
  char16_t* m_Data = nullptr;
  uint32_t m_Room = 0;  // units that fit without the NUL
  uint32_t m_Length = 0;
};

// Decodes NUL-terminated UTF-8 without validation: one unit or a surrogate pair per code point,
// a byte that starts no sequence as a code point of its own value, and a sequence cut off by the
// end of the text as U+FFFD. False when memory ran out (what was decoded stays).
bool kqdynlib_decodeUtf8(const char* text, tWideBuffer& out);

}  // namespace nKqTalvoren_16_2
