// Sessions and attribute reads of the controller driver; negative driver results become
// exceptions at the operation's site.
#include "deps/kqControllerDriverWrapper/includes/cCntDrvWrapper_ex.h"

#include <cstring>
#include <memory>
#include <new>

#include "err/kqException.h"

namespace nKqTalvoren_16_2 {
namespace nKqCntDrvWrapper {

namespace {

constexpr const char* kWrapperFile = "deps\\kqControllerDriverWrapper\\includes\\ccntdrvwrapper_ex";

// All sites share file, component and expression, so the line number alone tells which operation
// failed; keep it different for each one.
constexpr tErrorSite site(uint32_t line) { return tErrorSite{kWrapperFile, line, kComponentName, "l_MacroStatus"}; }
const tErrorSite kSiteOpen = site(58);
const tErrorSite kSiteGetString = site(117);
const tErrorSite kSiteGetU32 = site(131);
const tErrorSite kSiteGetI32 = site(145);
const tErrorSite kSiteGetDouble = site(159);
const tErrorSite kSiteSetString = site(173);
const tErrorSite kSiteSetU32 = site(187);
const tErrorSite kSiteUpdateFirmware = site(203);
const tErrorSite kSiteSelfTest = site(215);

// Only negative results raise. Zero and positive ones, such as a driver's warning, count as
// success and are dropped here, so callers of the void methods never see them.
void raiseIfFailed(int32_t result, const tErrorSite& where) {
  if (result < 0) raiseAtSite(result, where);
}

}  // namespace

// Loads the library but opens no session; m_Session is declared before m_Library and is already 0
// when loading starts.
cCntDrvWrapper_ex::cCntDrvWrapper_ex(tJsonStatus& status) : m_Library(status) {}

// The session must be closed in the body, because m_Library, and with it the driver's code, is
// destroyed right after it. The close result is ignored.
cCntDrvWrapper_ex::~cCntDrvWrapper_ex() {
  if (m_Session != 0) m_Library.closeController(m_Session);
  m_Session = 0;
}

void cCntDrvWrapper_ex::Open() { raiseIfFailed(TryOpen(), kSiteOpen); }

int32_t cCntDrvWrapper_ex::TryOpen() {
  // Closing first keeps at most one session per wrapper; if the new open then fails, the earlier
  // session is gone too.
  Close();
  uint32_t session = 0;
  const int32_t result = m_Library.openController(&session);
  if (result >= 0) m_Session = session;
  return result;
}

// Safe to repeat: the session is zeroed whatever the driver answers, so neither a second Close nor
// the destructor closes it again.
void cCntDrvWrapper_ex::Close() {
  if (m_Session == 0) return;
  m_Library.closeController(m_Session);
  m_Session = 0;
}

// The text is assigned only after the second call succeeds, so when this raises, the caller's
// string keeps its old content.
void cCntDrvWrapper_ex::GetAttributeString(uint32_t id, std::string& out) {
  uint32_t size = 0;
  int32_t result = m_Library.getAttributeUTF8(m_Session, id, nullptr, &size);
  if (result == kCntDrvBufferTooSmall) {
    // Kept apart because the second call may overwrite size, while the allocation and the search
    // for the NUL must use the same number.
    const uint32_t room = size;
    std::unique_ptr<char[]> buffer;
    // With a reported size of 0 the buffer stays null, the second call still runs, and on success
    // the result is an empty string.
    if (room != 0) {
      if (room > 0x7FFFFFFEu) throw std::bad_alloc();
      // The trailing parentheses zero the array, so bytes the driver leaves unwritten read as NUL.
      buffer.reset(new char[room]());
    }
    result = m_Library.getAttributeUTF8(m_Session, id, buffer.get(), &size);
    // The driver may report any size now; only the room it was given is ours to read.
    if (result >= 0) {
      const char* text = buffer.get();
      const void* nul = text ? std::memchr(text, '\0', room) : nullptr;
      // With room 6 and "ABC" plus a NUL, length is 3; with six characters and no NUL it is 6.
      const size_t length = text ? (nul ? static_cast<const char*>(nul) - text : room) : 0;
      out.assign(text ? text : "", length);
    }
  }
  // Also catches a first call that failed for another reason than the buffer size.
  raiseIfFailed(result, kSiteGetString);
}

void cCntDrvWrapper_ex::GetAttributeU32(uint32_t id, uint32_t& out) {
  raiseIfFailed(m_Library.getAttributeU32(m_Session, id, &out), kSiteGetU32);
}

void cCntDrvWrapper_ex::GetAttributeI32(uint32_t id, int32_t& out) {
  raiseIfFailed(m_Library.getAttributeI32(m_Session, id, &out), kSiteGetI32);
}

void cCntDrvWrapper_ex::GetAttributeDouble(uint32_t id, double& out) {
  raiseIfFailed(m_Library.getAttributeDBL(m_Session, id, &out), kSiteGetDouble);
}

void cCntDrvWrapper_ex::SetAttributeString(uint32_t id, const char* text) {
  raiseIfFailed(m_Library.setAttributeUTF8(m_Session, id, text), kSiteSetString);
}

void cCntDrvWrapper_ex::SetAttributeU32(uint32_t id, uint32_t value) {
  raiseIfFailed(m_Library.setAttributeU32(m_Session, id, value), kSiteSetU32);
}

void cCntDrvWrapper_ex::UpdateFirmware(const char* image, uint32_t flags, uint32_t* progress) {
  raiseIfFailed(m_Library.updateFirmware2(m_Session, image, flags, progress), kSiteUpdateFirmware);
}

void cCntDrvWrapper_ex::PerformSelfTest(int32_t* result) {
  raiseIfFailed(m_Library.performSelfTest(m_Session, result), kSiteSelfTest);
}

}  // namespace nKqCntDrvWrapper
}  // namespace nKqTalvoren_16_2
