// Growth of the character buffer: at least 127 characters on the first allocation, then by half
// again, so repeated appends stay linear.
#include "pxidrivertools/containers/cCharBuffer.h"

#include <cstring>
#include <functional>
#include <new>

namespace nKqTalvoren_16_2 {
namespace nKqPxiDriverTools_1_0 {

namespace {
constexpr uint64_t kMaximumCapacity = 0xFFFFFFFEull;  // the NUL must still fit in 32 bits
}

cCharBuffer::cCharBuffer(const char* text, tStatus& status) {
  if (status.isError() || text == nullptr) return;
  append(text, text + std::strlen(text), status);
}

cCharBuffer::~cCharBuffer() { delete[] m_Data; }

void cCharBuffer::reserve(uint32_t capacity, tStatus& status) {
  if (status.isError()) return;
  if (m_Capacity >= capacity && m_Data != nullptr) return;
  uint64_t grown = static_cast<uint64_t>(m_Capacity) + m_Capacity / 2;
  uint64_t wanted = capacity;
  if (wanted < kMinimumCapacity) wanted = kMinimumCapacity;
  if (wanted < grown) wanted = grown;
  if (wanted > kMaximumCapacity) {
    setOutOfMemory(status);
    return;
  }
  char* storage = new (std::nothrow) char[static_cast<size_t>(wanted) + 1];
  if (storage == nullptr) {
    setOutOfMemory(status);
    return;
  }
  if (m_Length != 0) std::memcpy(storage, m_Data, m_Length);
  storage[m_Length] = '\0';
  delete[] m_Data;
  m_Data = storage;
  m_Capacity = static_cast<uint32_t>(wanted);
}

void cCharBuffer::append(const char* first, const char* last, tStatus& status) {
  if (status.isError() || first == nullptr || last == nullptr || last <= first) return;
  const uint64_t count = static_cast<uint64_t>(last - first);
  const uint64_t total = m_Length + count;
  if (total > kMaximumCapacity) {
    setOutOfMemory(status);
    return;
  }
  // A range inside our own storage must survive the reallocation: keep it as an offset.
  const std::less_equal<const char*> notAfter;
  const bool inside = m_Data != nullptr && notAfter(m_Data, first) && notAfter(last, m_Data + m_Length);
  const size_t offset = inside ? static_cast<size_t>(first - m_Data) : 0;
  reserve(static_cast<uint32_t>(total), status);
  if (status.isError()) return;
  const char* source = inside ? m_Data + offset : first;
  std::memmove(m_Data + m_Length, source, static_cast<size_t>(count));
  m_Length = static_cast<uint32_t>(total);
  m_Data[m_Length] = '\0';
}

void cCharBuffer::erase(uint32_t position, uint32_t count) {
  if (m_Data == nullptr || position >= m_Length) return;
  const uint32_t available = m_Length - position;
  if (count > available) count = available;
  std::memmove(m_Data + position, m_Data + position + count, available - count + 1);  // with the NUL
  m_Length -= count;
}

}  // namespace nKqPxiDriverTools_1_0
}  // namespace nKqTalvoren_16_2
