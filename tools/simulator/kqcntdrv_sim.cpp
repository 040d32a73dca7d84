// Simulated controller driver library: the functions of kqcntdrv.dll, answering from the
// [Controller] section of kqsimulator.ini beside this DLL. For demonstrations and manual tests
// only; the automated tests use their own doubles.
#include "deps/kqControllerDriverWrapper/includes/kqCntDrvFunctions.h"
#include "kqSimExports.h"
#include "kqSimSessions.h"

#include <string>

KQSIM_DECLARE_EXPORTS(KQCNTDRV_FUNCTIONS)

namespace {

using namespace nKqTalvoren_16_2::nKqSimulator;
namespace nDriver = nKqTalvoren_16_2::nKqCntDrvWrapper;

// Results. -26930 is the one the caller relies on (string buffer too small, size stored); the
// others are this simulator's own, listed in README.md.
constexpr int32_t kBufferTooSmall = nDriver::kCntDrvBufferTooSmall;
constexpr int32_t kInvalidSession = -26920;
constexpr int32_t kUnknownAttribute = -26921;
constexpr int32_t kWrongAttributeType = -26922;
constexpr int32_t kInvalidArgument = -26923;
constexpr int32_t kNotSupported = -26924;
constexpr int32_t kSessionRefused = -26925;
constexpr int32_t kNoConfiguration = -26926;

constexpr uint32_t kNoSession = 0;
constexpr uint32_t kAttrVendor = nDriver::kCntDrvAttrVendor;
constexpr uint32_t kAttrModel = nDriver::kCntDrvAttrModel;
constexpr uint32_t kAttrSlotPath = nDriver::kCntDrvAttrSlotPath;
constexpr uint32_t kAttrSupported = nDriver::kCntDrvAttrSupported;

// Every attribute is kept as text and converted when read, so one INI key serves any type.
struct tControllerState {
  std::map<uint32_t, std::string> m_Attributes;
};

tSessionTable<tControllerState>& sessions() {
  static tSessionTable<tControllerState> table(kNoSession);
  return table;
}

const char kModuleAnchor = 0;

tControllerState stateFrom(const std::map<std::string, std::string>& keys) {
  tControllerState state;
  state.m_Attributes = {
      {kAttrVendor, "Brannoc"}, {kAttrModel, "KQ-8840"}, {kAttrSlotPath, "00:1C,00"}, {kAttrSupported, "1"}};
  const std::map<std::string, uint32_t> named = {
      {"vendor", kAttrVendor}, {"model", kAttrModel}, {"slotpath", kAttrSlotPath}};
  for (const auto& key : keys) {
    uint32_t id;
    auto it = named.find(key.first);
    if (it != named.end()) {
      state.m_Attributes[it->second] = key.second;
    } else if (parseAttributeKey(key.first, id)) {
      state.m_Attributes[id] = key.second;
    }
  }
  return state;
}

// Looks the attribute up in an open session and hands its text to read.
template <typename tRead>
int32_t withAttribute(uint32_t session, uint32_t id, tRead read) {
  return sessions().with(session, kInvalidSession, [&](tControllerState& state) {
    auto it = state.m_Attributes.find(id);
    return it == state.m_Attributes.end() ? kUnknownAttribute : read(it->second);
  });
}

}  // namespace

KQSIM_EXPORT int32_t __cdecl KQCNTDRV_openController(uint32_t* session) {
  if (!session) return kInvalidArgument;
  return openConfiguredSession(sessions(), &kModuleAnchor, "Controller", stateFrom, kNoConfiguration, kSessionRefused,
                               session);
}

KQSIM_EXPORT int32_t __cdecl KQCNTDRV_closeController(uint32_t session) {
  return sessions().close(session) ? 0 : kInvalidSession;
}

KQSIM_EXPORT int32_t __cdecl KQCNTDRV_getAttributeUTF8(uint32_t session, uint32_t id, char* buffer, uint32_t* size) {
  if (!size) return kInvalidArgument;
  return withAttribute(session, id,
                       [&](const std::string& text) { return copyOut(text, buffer, size, kBufferTooSmall); });
}

KQSIM_EXPORT int32_t __cdecl KQCNTDRV_getAttributeU32(uint32_t session, uint32_t id, uint32_t* value) {
  if (!value) return kInvalidArgument;
  return withAttribute(session, id, [&](const std::string& text) {
    uint32_t v;
    if (!parseU32(text, v)) return kWrongAttributeType;
    *value = v;
    return int32_t(0);
  });
}

KQSIM_EXPORT int32_t __cdecl KQCNTDRV_getAttributeI32(uint32_t session, uint32_t id, int32_t* value) {
  if (!value) return kInvalidArgument;
  return withAttribute(session, id, [&](const std::string& text) {
    int32_t v;
    if (!parseI32(text, v)) return kWrongAttributeType;
    *value = v;
    return int32_t(0);
  });
}

KQSIM_EXPORT int32_t __cdecl KQCNTDRV_getAttributeDBL(uint32_t session, uint32_t id, double* value) {
  if (!value) return kInvalidArgument;
  return withAttribute(session, id, [&](const std::string& text) {
    double v;
    if (!parseDouble(text, v)) return kWrongAttributeType;
    *value = v;
    return int32_t(0);
  });
}

// Setting changes the session's snapshot only; kqsimulator.ini is never written.
KQSIM_EXPORT int32_t __cdecl KQCNTDRV_setAttributeUTF8(uint32_t session, uint32_t id, const char* text) {
  if (!text) return kInvalidArgument;
  return sessions().with(session, kInvalidSession, [&](tControllerState& state) {
    state.m_Attributes[id] = text;
    return int32_t(0);
  });
}

KQSIM_EXPORT int32_t __cdecl KQCNTDRV_setAttributeU32(uint32_t session, uint32_t id, uint32_t value) {
  return sessions().with(session, kInvalidSession, [&](tControllerState& state) {
    state.m_Attributes[id] = std::to_string(value);
    return int32_t(0);
  });
}

KQSIM_EXPORT int32_t __cdecl KQCNTDRV_updateFirmware2(uint32_t session, const char* image, uint32_t flags,
                                                     uint32_t* progress) {
  return sessions().with(session, kInvalidSession, [](tControllerState&) { return kNotSupported; });
}

// The simulated self-test always passes.
KQSIM_EXPORT int32_t __cdecl KQCNTDRV_performSelfTest(uint32_t session, int32_t* result) {
  if (!result) return kInvalidArgument;
  return sessions().with(session, kInvalidSession, [&](tControllerState&) {
    *result = 0;
    return int32_t(0);
  });
}

KQSIM_REQUIRE_EXPORTS(KQCNTDRV_FUNCTIONS);
