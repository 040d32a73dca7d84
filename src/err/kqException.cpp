// Exception copying with details take-over, and the raising helpers.
#include "err/kqException.h"

namespace nKqTalvoren_16_2 {
namespace kqerr {

// Carries a status code and its JSON details as an exception. The raising helpers fill a local
// Exception and throw it; copying moves the details buffer out of the const source, which works
// because m_Status is mutable, and leaves the source its code but no text. The scoped statuses use
// the same helpers from their destructors.
ExceptionBase::ExceptionBase(const ExceptionBase& source) {
  tJsonStatus& from = source.m_Status;
  if (from.getCode() == 0) return;
  m_Status.setCodeOnly(from.getCode());
  if (m_Status.getAllocator() == from.getAllocator()) {
    m_Status.takeBufferFrom(from);
  } else {
    m_Status.copyTextFrom(from);
  }
}

ExceptionBase::~ExceptionBase() = default;

const char* ExceptionBase::what() const noexcept {
  return m_Status.getDetails() ? m_Status.getDetails() : "";
}

const char* Exception::what() const noexcept { return ExceptionBase::what(); }

}  // namespace kqerr

void raiseAtSite(int32_t code, const tErrorSite& site) {
  kqerr::Exception local;
  local.status().setFromSite(code, site);
  throw local;
}

void raiseStatus(tJsonStatus& status) {
  kqerr::Exception local;
  local.status().merge(status);
  throw local;
}

void raiseRecord(const tStatus& record) {
  kqerr::Exception local;
  local.status().mergeRecord(record);
  throw local;
}

tScopedStatus::~tScopedStatus() noexcept(false) {
  // Throwing while another exception unwinds the stack would end in std::terminate, so the
  // collected error is dropped then.
  if (m_Status.getCode() >= 0 || std::uncaught_exceptions() > 0) return;
  raiseRecord(m_Status);
}

tScopedJsonStatus::~tScopedJsonStatus() noexcept(false) {
  if (m_Status.getCode() >= 0 || std::uncaught_exceptions() > 0) return;
  raiseStatus(m_Status);
}

}  // namespace nKqTalvoren_16_2
