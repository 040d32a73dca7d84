// Loading the controller driver library and forwarding to its functions.
#include "deps/kqControllerDriverWrapper/includes/cCntDrvDynLib.h"

#include "kqdynlib/dynload.h"

namespace nKqTalvoren_16_2 {
namespace nKqCntDrvWrapper {

namespace {

// Used only when a lookup reports failure without having recorded an error in the status itself.
const tErrorSite kSiteFunctionMissing = {"deps\\kqControllerDriverWrapper\\includes\\ccntdrvdynlib", 199,
                                         kComponentName, ""};

// Looks the address up through a local void pointer, because each slot has its own function type,
// then casts it into the slot. The slot is written on failure too, so a null address there is what
// later makes forward refuse the call.
template <typename tFunction>
bool resolveInto(tFunction& slot, nWinlap::tModuleHandle module, const char* name, tFunctionNeed need,
                 tJsonStatus& status) {
  void* address = nullptr;
  const bool found = resolveCntDrvFunction(address, module, name, need, status);
  slot = reinterpret_cast<tFunction>(address);
  return found;
}

// A function that is not loaded is not called.
template <typename tFunction, typename... tArguments>
int32_t forward(tFunction function, tArguments... arguments) {
  // A null pointer gives -26937, which is negative, so the wrapper's raiseIfFailed turns it into
  // an exception like any driver failure.
  return function ? function(arguments...) : kCntDrvFunctionMissing;
}

}  // namespace

bool resolveCntDrvFunction(void*& address, nWinlap::tModuleHandle module, const char* name, tFunctionNeed need,
                           tJsonStatus& status) {
  return kqdynlib_resolve(address, module, name, need == tFunctionNeed::kRequired, status);
}

cCntDrvDynLib::cCntDrvDynLib(tJsonStatus& status) {
  // On either early return the table keeps its null members, so every forwarder answers -26937
  // instead of calling through an unset pointer.
  if (status.isError()) return;
  m_Module = kqdynlib_load(kCntDrvLibraryName, status);
  if (status.isError()) return;
  const nWinlap::tModuleHandle module = m_Module.get();
  // Collects the result of every row. The &= below does not short-circuit, so resolveInto runs for
  // each row even after one has failed.
  bool complete = true;
#define KQCNTDRV_RESOLVE(name, type, member, need, parameters) \
  complete &= resolveInto(m_Functions.member, module, #name, tFunctionNeed::need, status);
  KQCNTDRV_FUNCTIONS(KQCNTDRV_RESOLVE)
#undef KQCNTDRV_RESOLVE
  if (!status.isError() && !complete) status.setFromSiteWithoutName(kCntDrvFunctionMissing, kSiteFunctionMissing);
}

cCntDrvDynLib::~cCntDrvDynLib() = default;

int32_t cCntDrvDynLib::openController(uint32_t* session) { return forward(m_Functions.m_OpenController, session); }
int32_t cCntDrvDynLib::closeController(uint32_t session) { return forward(m_Functions.m_CloseController, session); }
// A null buffer is passed on as it is, since the wrapper uses that for its size query. A missing
// function gives -26937, distinct from the -26930 that asks for a larger buffer, so it is not
// mistaken for a size answer.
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
int32_t cCntDrvDynLib::updateFirmware2(uint32_t session, const char* image, uint32_t flags, uint32_t* progress) {
  return forward(m_Functions.m_UpdateFirmware2, session, image, flags, progress);
}
// If the function is not loaded, *result is left as the caller set it, so the return value has to
// be checked first.
int32_t cCntDrvDynLib::performSelfTest(uint32_t session, int32_t* result) {
  return forward(m_Functions.m_PerformSelfTest, session, result);
}

}  // namespace nKqCntDrvWrapper
}  // namespace nKqTalvoren_16_2
