// Loading the controller driver library and forwarding to its functions.
#include "deps/kqControllerDriverWrapper/includes/cCntDrvDynLib.h"

namespace nKqTalvoren_16_2 {
namespace nKqCntDrvWrapper {

namespace {

// Passed only to the table load in the constructor; the forwarders return a bare result and attach
// no site.
const tErrorSite kSiteFunctionMissing = {"deps\\kqControllerDriverWrapper\\includes\\ccntdrvdynlib", 199,
                                         kComponentName, ""};

// Ties the result for a missing function to each call, so the methods below need no null check of
// their own. Arguments are taken by value, but a pointer stays the caller's pointer, so the driver
// writes straight into the caller's variable.
template <typename tFunction, typename... tArguments>
int32_t forward(tFunction function, tArguments... arguments) {
  return kqdynlib_forward(kCntDrvFunctionMissing, function, arguments...);
}

}  // namespace

// Does not throw when loading fails, so the object exists even without its library; callers check
// the status or isLoaded().
cCntDrvDynLib::cCntDrvDynLib(tJsonStatus& status) {
  // In the body: a member initialiser would fill m_Functions before its own initialisers null it.
  m_Module = kqdynlib_loadTable(kCntDrvLibraryName, m_Functions, KQDYNLIB_RESOLVE_ROWS(KQCNTDRV_FUNCTIONS),
                                kCntDrvFunctionMissing, kSiteFunctionMissing, status);
}

// Members are destroyed in reverse order of declaration: the function table goes first, then
// m_Module, which releases the library.
cCntDrvDynLib::~cCntDrvDynLib() = default;

int32_t cCntDrvDynLib::openController(uint32_t* session) { return forward(m_Functions.m_OpenController, session); }
int32_t cCntDrvDynLib::closeController(uint32_t session) { return forward(m_Functions.m_CloseController, session); }
// A null buffer is passed on as it is; GetAttributeString relies on this to ask for the size
// before it has any memory.
int32_t cCntDrvDynLib::getAttributeUTF8(uint32_t session, uint32_t id, char* buffer, uint32_t* size) {
  return forward(m_Functions.m_GetAttributeUTF8, session, id, buffer, size);
}
int32_t cCntDrvDynLib::getAttributeU32(uint32_t session, uint32_t id, uint32_t* value) {
  return forward(m_Functions.m_GetAttributeU32, session, id, value);
}
int32_t cCntDrvDynLib::getAttributeI32(uint32_t session, uint32_t id, int32_t* value) {
  return forward(m_Functions.m_GetAttributeI32, session, id, value);
}
int32_t cCntDrvDynLib::getAttributeDBL(uint32_t session, uint32_t id, double* value) {
  return forward(m_Functions.m_GetAttributeDBL, session, id, value);
}
int32_t cCntDrvDynLib::setAttributeUTF8(uint32_t session, uint32_t id, const char* text) {
  return forward(m_Functions.m_SetAttributeUTF8, session, id, text);
}
int32_t cCntDrvDynLib::setAttributeU32(uint32_t session, uint32_t id, uint32_t value) {
  return forward(m_Functions.m_SetAttributeU32, session, id, value);
}
// Like the other forwarders, hands back a negative result as a plain number; turning it into an
// exception is left to cCntDrvWrapper_ex.
int32_t cCntDrvDynLib::updateFirmware2(uint32_t session, const char* image, uint32_t flags, uint32_t* progress) {
  return forward(m_Functions.m_UpdateFirmware2, session, image, flags, progress);
}
int32_t cCntDrvDynLib::performSelfTest(uint32_t session, int32_t* result) {
  return forward(m_Functions.m_PerformSelfTest, session, result);
}

}  // namespace nKqCntDrvWrapper
}  // namespace nKqTalvoren_16_2
