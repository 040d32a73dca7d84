// Loading the controller driver library and forwarding to its functions.
#include "deps/kqControllerDriverWrapper/includes/cCntDrvDynLib.h"

#include "kqdynlib/dynload.h"

namespace nKqTalvoren_16_2 {
namespace nKqCntDrvWrapper {

namespace {

const tErrorSite kSiteFunctionMissing = {"deps\\kqControllerDriverWrapper\\includes\\ccntdrvdynlib", 199,
                                         kComponentName, ""};

template <typename tFunction>
bool resolve(tFunction& slot, nWinlap::tModuleHandle module, int index, tJsonStatus& status) {
  slot = reinterpret_cast<tFunction>(kqdynlib_symbol(module, kCntDrvFunctionNames[index], status));
  return slot != nullptr;
}

}  // namespace

cCntDrvDynLib::cCntDrvDynLib(tJsonStatus& status) {
  if (status.isError()) return;
  m_Module = kqdynlib_load(kCntDrvLibraryName, status);
  if (status.isError()) return;
  // After the first failure the status holds an error and the later names are not tried.
  const nWinlap::tModuleHandle module = m_Module.get();
  bool complete = resolve(m_OpenController, module, 0, status);
  complete &= resolve(m_CloseController, module, 1, status);
  complete &= resolve(m_GetAttributeUTF8, module, 2, status);
  complete &= resolve(m_GetAttributeU32, module, 3, status);
  complete &= resolve(m_GetAttributeI32, module, 4, status);
  complete &= resolve(m_GetAttributeDBL, module, 5, status);
  complete &= resolve(m_SetAttributeUTF8, module, 6, status);
  complete &= resolve(m_SetAttributeU32, module, 7, status);
  complete &= resolve(m_UpdateFirmware2, module, 8, status);
  complete &= resolve(m_PerformSelfTest, module, 9, status);
  static_assert(kCntDrvFunctionCount == 10, "every function of the table is resolved above");
  if (!status.isError() && !complete) status.setFromSiteWithoutName(kCntDrvFunctionMissing, kSiteFunctionMissing);
}

cCntDrvDynLib::~cCntDrvDynLib() = default;

int32_t cCntDrvDynLib::openController(uint32_t* session) {
  return m_OpenController ? m_OpenController(session) : kCntDrvFunctionMissing;
}
int32_t cCntDrvDynLib::closeController(uint32_t session) {
  return m_CloseController ? m_CloseController(session) : kCntDrvFunctionMissing;
}
int32_t cCntDrvDynLib::getAttributeUTF8(uint32_t session, uint32_t id, char* buffer, uint32_t* size) {
  return m_GetAttributeUTF8 ? m_GetAttributeUTF8(session, id, buffer, size) : kCntDrvFunctionMissing;
}
int32_t cCntDrvDynLib::getAttributeU32(uint32_t session, uint32_t id, uint32_t* value) {
  return m_GetAttributeU32 ? m_GetAttributeU32(session, id, value) : kCntDrvFunctionMissing;
}
int32_t cCntDrvDynLib::getAttributeI32(uint32_t session, uint32_t id, int32_t* value) {
  return m_GetAttributeI32 ? m_GetAttributeI32(session, id, value) : kCntDrvFunctionMissing;
}
int32_t cCntDrvDynLib::getAttributeDBL(uint32_t session, uint32_t id, double* value) {
  return m_GetAttributeDBL ? m_GetAttributeDBL(session, id, value) : kCntDrvFunctionMissing;
}
int32_t cCntDrvDynLib::setAttributeUTF8(uint32_t session, uint32_t id, const char* text) {
  return m_SetAttributeUTF8 ? m_SetAttributeUTF8(session, id, text) : kCntDrvFunctionMissing;
}
int32_t cCntDrvDynLib::setAttributeU32(uint32_t session, uint32_t id, uint32_t value) {
  return m_SetAttributeU32 ? m_SetAttributeU32(session, id, value) : kCntDrvFunctionMissing;
}
int32_t cCntDrvDynLib::updateFirmware2(uint32_t session, const char* image, uint32_t flags, uint32_t* progress) {
  return m_UpdateFirmware2 ? m_UpdateFirmware2(session, image, flags, progress) : kCntDrvFunctionMissing;
}
int32_t cCntDrvDynLib::performSelfTest(uint32_t session, int32_t* result) {
  return m_PerformSelfTest ? m_PerformSelfTest(session, result) : kCntDrvFunctionMissing;
}

}  // namespace nKqCntDrvWrapper
}  // namespace nKqTalvoren_16_2
