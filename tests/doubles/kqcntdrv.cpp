// The controller driver double: exports the functions of the driver's table under their own
// names and forwards each to the shared double state (see README.md). Built a second time with
// KQDOUBLE_INCOMPLETE, which leaves KQCNTDRV_getAttributeDBL out, for tests of a library that
// lacks a function.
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

// Every export is declared from the driver's table, so a definition below whose type differs
// from the one the wrapper calls it through does not compile. The function the incomplete build
// leaves out stays declared but undefined, and so is not exported.
#define KQDOUBLE_DECLARE(name, type, member, need, parameters) KQDOUBLE_EXPORT int32_t KQCNTDRV_CALL name parameters;
KQCNTDRV_FUNCTIONS(KQDOUBLE_DECLARE)
#undef KQDOUBLE_DECLARE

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

#if !defined(KQDOUBLE_INCOMPLETE)
// Every function of the table is defined: a missing one leaves a reference here unresolved.
#define KQDOUBLE_ADDRESS(name, type, member, need, parameters) reinterpret_cast<const void*>(&name),
__attribute__((used)) static const void* const kExports[] = {KQCNTDRV_FUNCTIONS(KQDOUBLE_ADDRESS)};
#undef KQDOUBLE_ADDRESS
#endif
