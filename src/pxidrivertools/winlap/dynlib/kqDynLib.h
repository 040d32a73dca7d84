// Run-time loading of libraries in the platform: load by name, resolve an exported function,
// release, and the system's message for a load error. Errors are Windows error numbers.
//
// Libraries are searched only in the safe default directories: the directory of the host's
// program, the system directory and directories the host added. Never the current directory or
// PATH, where anyone could leave a library of the same name. The loaded library's own
// dependencies resolve as the system's standard order resolves them.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

namespace nKqTalvoren_16_2 {
namespace nWinlap {

using tModuleHandle = void*;

constexpr uint32_t kWin32ModuleNotFound = 126;
constexpr uint32_t kWin32ProcedureNotFound = 127;
constexpr uint32_t kWin32InvalidHandle = 6;

// Loads the library named by the NUL-terminated UTF-16 path. Returns null on failure with the
// error in win32Error.
tModuleHandle LoadLibraryFromSafeDirectories(const char16_t* path, uint32_t& win32Error);
// The exported function's address, or null with the error in win32Error. A null module is an
// invalid handle: it never stands for the program itself or the global scope.
void* GetLibrarySymbol(tModuleHandle module, const char* name, uint32_t& win32Error);
void FreeLibraryModule(tModuleHandle module);
// The system's message text for an error; false when there is none.
bool GetSystemErrorMessage(uint32_t win32Error, std::string& message);

// A handle that closes itself: its traits name the invalid value and the close operation.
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
  // Gives the handle up without closing it.
  [[nodiscard]] tHandle take() { return std::exchange(m_Handle, tTraits::invalid()); }
  void reset(tHandle handle = tTraits::invalid()) {
    tHandle old = std::exchange(m_Handle, handle);
    if (old != tTraits::invalid()) tTraits::close(old);
  }

 private:
  tHandle m_Handle = tTraits::invalid();
};

struct tModuleTraits {
  using tHandle = tModuleHandle;
  static tHandle invalid() { return nullptr; }
  static void close(tHandle module) { FreeLibraryModule(module); }
};

using tScopedModule = tScopedHandle<tModuleTraits>;

}  // namespace nWinlap
}  // namespace nKqTalvoren_16_2
