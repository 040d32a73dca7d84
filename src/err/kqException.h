// The only exception type the library raises itself, and the helpers that raise it: at an error
// site, from a detail status, from a plain record, or when a collecting status goes out of scope.
// Exceptions never leave the library: the exported functions catch them.
#pragma once
#include <exception>

#include "err/tJsonStatus.h"

namespace nKqTalvoren_16_2 {
namespace kqerr {

class ExceptionBase {
 public:
  ExceptionBase() = default;
  // Copying (which is what throwing does) takes over the source's details buffer when both use
  // the same allocator, so a thrown exception never duplicates or loses its text.
  ExceptionBase(const ExceptionBase& source);
  ExceptionBase& operator=(const ExceptionBase&) = delete;
  virtual ~ExceptionBase();
  virtual const char* what() const noexcept;

  int32_t getCode() const { return m_Status.getCode(); }
  tJsonStatus& status() { return m_Status; }
  const tJsonStatus& status() const { return m_Status; }

 private:
  mutable tJsonStatus m_Status;
};

class Exception : public virtual ExceptionBase, public std::exception {
 public:
  Exception() = default;
  Exception(const Exception& source) : ExceptionBase(source), std::exception(source) {}
  Exception& operator=(const Exception&) = delete;
  const char* what() const noexcept override;
};

}  // namespace kqerr

[[noreturn]] void raiseAtSite(int32_t code, const tErrorSite& site);
[[noreturn]] void raiseStatus(tJsonStatus& status);
[[noreturn]] void raiseRecord(const tStatus& record);
inline void raiseIfError(tJsonStatus& status) {
  if (status.isError()) raiseStatus(status);
}
inline void raiseIfError(const tStatus& record) {
  if (record.isError()) raiseRecord(record);
}

// A status that collects the outcome of a sequence of calls and is raised when its scope ends
// holding an error, unless another exception is already on its way (which must not be replaced).
class tScopedStatus {
 public:
  tScopedStatus() = default;
  tScopedStatus(const tScopedStatus&) = delete;
  tScopedStatus& operator=(const tScopedStatus&) = delete;
  ~tScopedStatus() noexcept(false);
  tStatus& get() { return m_Status; }
  operator tStatus&() { return m_Status; }

 private:
  tStatus m_Status;
};

class tScopedJsonStatus {
 public:
  tScopedJsonStatus() = default;
  tScopedJsonStatus(const tScopedJsonStatus&) = delete;
  tScopedJsonStatus& operator=(const tScopedJsonStatus&) = delete;
  ~tScopedJsonStatus() noexcept(false);
  tJsonStatus& get() { return m_Status; }
  operator tJsonStatus&() { return m_Status; }

 private:
  tJsonStatus m_Status;
};

}  // namespace nKqTalvoren_16_2
