// A status code with a JSON text of details: where a failure was raised and what the platform
// reported. This is what kqerr::Exception carries.
//
// Details buffer layout: the JSON text, its NUL, NUL bytes up to the last byte, which holds the
// marker 'J'. The NULs between text and marker are the room an insertion may use.
#pragma once
#include <cstdint>

#include "err/tErrorSite.h"
#include "err/tStatus.h"

namespace nKqTalvoren_16_2 {

class tJsonStatus;

// Grows or frees the details buffer: capacity 0 frees it. False when it cannot.
using tDetailsAllocator = bool (*)(tJsonStatus& status, uint32_t newCapacity);
bool defaultDetailsAllocator(tJsonStatus& status, uint32_t newCapacity);

// The grow step an entry writer uses when an entry does not fit: a function bound to the status
// that owns the text. A step without a function never grows.
struct tGrowStep {
  char* (*m_Grow)(char* position, tJsonStatus& status) = nullptr;
  tJsonStatus* m_Status = nullptr;
};

class tJsonStatus {
 public:
  tJsonStatus() = default;
  ~tJsonStatus();
  tJsonStatus(const tJsonStatus&) = delete;
  tJsonStatus& operator=(const tJsonStatus&) = delete;

  int32_t getCode() const { return m_Code; }
  bool isError() const { return m_Code < 0; }
  // The details text, or null when there is no buffer.
  const char* getDetails() const { return m_Details; }
  char* details() { return m_Details; }
  uint32_t getCapacity() const { return m_Capacity; }
  tDetailsAllocator getAllocator() const { return m_Allocator; }
  void setAllocator(tDetailsAllocator allocator) { m_Allocator = allocator; }

  bool setFromSite(int32_t code, const tErrorSite& site);
  bool setFromSiteWithoutName(int32_t code, const tErrorSite& site);
  // Takes over the other's details when both use the same allocator (the other loses them).
  bool merge(tJsonStatus& other);
  bool mergeRecord(const tStatus& record);

  // Asks the allocator for a capacity (0 frees the buffer).
  bool allocate(uint32_t newCapacity) { return m_Allocator(*this, newCapacity); }
  // Replaces the details by a copy of text, "{}" when null.
  char* resetDetails(const char* text);
  // Gives up the buffer to the caller, which then owns it with the same allocator.
  void takeBufferFrom(tJsonStatus& other);
  // Copies the other's code and details text (used when allocators differ).
  void copyTextFrom(const tJsonStatus& other);
  // Stores the code by the merge rule without touching the details.
  bool setCodeOnly(int32_t code);

  // Used by allocators only.
  void adoptBuffer(char* buffer, uint32_t capacity) {
    m_Details = buffer;
    m_Capacity = capacity;
  }

  tGrowStep growStep();

 private:
  int32_t m_Code = 0;
  uint32_t m_Capacity = 0;
  tDetailsAllocator m_Allocator = defaultDetailsAllocator;
  char* m_Details = nullptr;
};

// Operations on the details text. A writer given no position writes nothing and returns null, so
// that after a failure the rest of a sequence is skipped.
char* findInsertionPoint(char* details);
char* addStringEntry(char* position, const char* key, const char* value, tGrowStep grow);
char* addUnsignedEntry(char* position, const char* key, uint32_t value, tGrowStep grow);
char* addSignedEntry(char* position, const char* key, int32_t value, tGrowStep grow);
char* addObjectEntry(char* position, const char* key, tGrowStep grow);
char* growDetails(char* position, tJsonStatus& status);

}  // namespace nKqTalvoren_16_2
