// The controller driver double: exports the driver's ten functions under their own names and
// forwards each to the shared double state. Built a second time with KQDOUBLE_INCOMPLETE, which
// leaves KQCNTDRV_getAttributeDBL out, for tests of a library that lacks a function.
#include "deps/kqControllerDriverWrapper/includes/kqCntDrvFunctions.h"
#include "kqDoubleState.h"

#if defined(_WIN32)
#define KQDOUBLE_EXPORT extern "C" __declspec(dllexport)
#else
#define KQDOUBLE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
// Constructed when the library is loaded and destroyed when it is unloaded.
struct tLoadNote {
  tLoadNote() { kqdouble_noteLoad("kqcntdrv.dll"); }
  ~tLoadNote() { kqdouble_noteUnload("kqcntdrv.dll"); }
} gLoadNote;
}  // namespace

KQDOUBLE_EXPORT int32_t KQCNTDRV_CALL KQCNTDRV_openController(uint32_t* session) {
  return kqdouble_openController(session);
}
KQDOUBLE_EXPORT int32_t KQCNTDRV_CALL KQCNTDRV_closeController(uint32_t session) {
  return kqdouble_closeController(session);
}
KQDOUBLE_EXPORT int32_t KQCNTDRV_CALL KQCNTDRV_getAttributeUTF8(uint32_t session, uint32_t id, char* buffer,
                                                                uint32_t* size) {
  return kqdouble_getAttributeUTF8(session, id, buffer, size);
}
KQDOUBLE_EXPORT int32_t KQCNTDRV_CALL KQCNTDRV_getAttributeU32(uint32_t session, uint32_t id, uint32_t* value) {
  return kqdouble_getAttributeU32(session, id, value);
}
KQDOUBLE_EXPORT int32_t KQCNTDRV_CALL KQCNTDRV_getAttributeI32(uint32_t session, uint32_t id, int32_t* value) {
  return kqdouble_getAttributeI32(session, id, value);
}
#if !defined(KQDOUBLE_INCOMPLETE)
KQDOUBLE_EXPORT int32_t KQCNTDRV_CALL KQCNTDRV_getAttributeDBL(uint32_t session, uint32_t id, double* value) {
  return kqdouble_getAttributeDBL(session, id, value);
}
#endif
KQDOUBLE_EXPORT int32_t KQCNTDRV_CALL KQCNTDRV_setAttributeUTF8(uint32_t session, uint32_t id, const char* text) {
  return kqdouble_setAttributeUTF8(session, id, text);
}
KQDOUBLE_EXPORT int32_t KQCNTDRV_CALL KQCNTDRV_setAttributeU32(uint32_t session, uint32_t id, uint32_t value) {
  return kqdouble_setAttributeU32(session, id, value);
}
KQDOUBLE_EXPORT int32_t KQCNTDRV_CALL KQCNTDRV_updateFirmware2(uint32_t session, const char* image, uint32_t flags,
                                                               uint32_t* progress) {
  return kqdouble_updateFirmware2(session, image, flags, progress);
}
KQDOUBLE_EXPORT int32_t KQCNTDRV_CALL KQCNTDRV_performSelfTest(uint32_t session, int32_t* result) {
  return kqdouble_performSelfTest(session, result);
}

// The exports must have exactly the signatures the wrapper calls them with.
namespace nKqCntDrvWrapper = nKqTalvoren_16_2::nKqCntDrvWrapper;
static_assert(sizeof(nKqCntDrvWrapper::tOpenController{&KQCNTDRV_openController}) &&
                  sizeof(nKqCntDrvWrapper::tCloseController{&KQCNTDRV_closeController}) &&
                  sizeof(nKqCntDrvWrapper::tGetAttributeUTF8{&KQCNTDRV_getAttributeUTF8}) &&
                  sizeof(nKqCntDrvWrapper::tGetAttributeU32{&KQCNTDRV_getAttributeU32}) &&
                  sizeof(nKqCntDrvWrapper::tGetAttributeI32{&KQCNTDRV_getAttributeI32}) &&
                  sizeof(nKqCntDrvWrapper::tSetAttributeUTF8{&KQCNTDRV_setAttributeUTF8}) &&
                  sizeof(nKqCntDrvWrapper::tSetAttributeU32{&KQCNTDRV_setAttributeU32}) &&
                  sizeof(nKqCntDrvWrapper::tUpdateFirmware2{&KQCNTDRV_updateFirmware2}) &&
                  sizeof(nKqCntDrvWrapper::tPerformSelfTest{&KQCNTDRV_performSelfTest}),
              "driver signatures");
