// One owner for every handle of the operating system: a library module, a registry key, a file
// search. The traits of each area name the invalid value and the close operation; the handle
// closes itself once, moves but never copies, and gives itself up only on purpose (take).
//
// The areas' Windows close operations keep the thread's last error as it was, so a handle that
// goes out of scope on a failure path never replaces the error the caller is about to read.
#pragma once
#include <utility>

namespace nKqTalvoren_16_2 {
namespace nWinlap {

// tTraits: a type tHandle, static tHandle invalid() and static void close(tHandle), which is
// only ever called with a valid handle.
template <typename tTraits>
class tScopedHandle {
 public:
  using tHandle = typename tTraits::tHandle;

  tScopedHandle() = default;
  explicit tScopedHandle(tHandle handle) : m_Handle(handle) {}
  ~tScopedHandle() { reset(); }
  tScopedHandle(const tScopedHandle&) = delete;
  tScopedHandle& operator=(const tScopedHandle&) = delete;
  tScopedHandle(tScopedHandle&& other) noexcept : m_Handle(other.take()) {}
  tScopedHandle& operator=(tScopedHandle&& other) noexcept {
    if (this != &other) reset(other.take());
    return *this;
  }

  bool isValid() const { return m_Handle != tTraits::invalid(); }
  tHandle get() const { return m_Handle; }
  // Gives the handle up without closing it; the caller owns it from now on.
  [[nodiscard]] tHandle take() { return std::exchange(m_Handle, tTraits::invalid()); }
  // Closes the handle held, if any, and holds the given one.
  void reset(tHandle handle = tTraits::invalid()) {
    tHandle old = std::exchange(m_Handle, handle);
    if (old != tTraits::invalid()) tTraits::close(old);
  }

 private:
  tHandle m_Handle = tTraits::invalid();
};

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
