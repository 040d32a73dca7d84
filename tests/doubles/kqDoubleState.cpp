// Answers and call log of the driver doubles (see kqDoubleState.h).
#include "kqDoubleState.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// A string answer. With m_Unterminated set, deliverText leaves out the closing zero and does not
// count it in the size, so a caller that relies on a terminator can be tested.
struct tText {
  std::string m_Text;
  bool m_Unterminated = false;
};

// The first m_Skip calls of a function are answered normally; those after them get m_Result until
// the next reset or a new forced result.
struct tForced {
  uint32_t m_Skip = 0;
  int32_t m_Result = 0;
};

// Everything the doubles answer and record, shared by all of them and by the functions that tests
// use to set it up. m_Lock guards the other members. Lists, forced results, call counts and hooks
// are keyed by the driver's function name as text, so a misspelt name is accepted and has no
// effect.
struct tState {
  std::mutex m_Lock;
  uint32_t m_CntSession = 7;
  std::map<uint32_t, tText> m_CntStrings;
  std::map<uint32_t, uint32_t> m_CntU32;
  uint32_t m_BrdSession = 5;
  std::map<std::string, uint32_t> m_Bridges;
  // The key is the bridge and the attribute id, so the same attribute can differ between bridges.
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> m_BridgeU32;
  std::map<uint32_t, tText> m_BridgeSlotPaths;
  std::map<std::string, std::vector<uint32_t>> m_Lists;
  std::map<std::string, tForced> m_Forced;
  // Counted since the last reset, whether or not a result is forced.
  std::map<std::string, uint32_t> m_Calls;
  std::map<std::string, uint32_t> m_Loads;
  std::map<std::string, uint32_t> m_Unloads;
  std::vector<std::string> m_Log;
  std::map<std::string, std::pair<kqdouble_hook, void*>> m_Hooks;
};

// What the doubles answer before any test sets answers: a supported controller with a bridge, so
// that a host run by hand beside the doubles finds something.
void fillDemoController(tState& s) {
  s.m_CntStrings[0x10000000] = tText{"Brannoc", false};
  s.m_CntStrings[0x10000100] = tText{"KQ-8840", false};
  s.m_CntStrings[0x1001F400] = tText{"0A:1C,00", false};
  s.m_CntU32[0x20000500] = 1;
  // The value 0x42 links the two entries: a lookup by slot path returns it, and the attribute
  // below is stored under it.
  s.m_Bridges["MR00:1C,00"] = 0x42;
  s.m_BridgeU32[{0x42, 0x20000300}] = 1;
}

// The state is built on first use, demo answers included. kqdouble_reset clears those answers and
// they do not come back.
tState& state() {
  static tState* instance = [] {  // never destroyed: doubles may unload after exit begins
    tState* created = new tState;
    fillDemoController(*created);
    return created;
  }();
  return *instance;
}

// Builds one log text of at most 511 characters; vsnprintf cuts longer ones and still terminates
// them.
std::string format(const char* pattern, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, pattern);
  std::vsnprintf(text, sizeof text, pattern, arguments);
  va_end(arguments);
  return text;
}

// Pointers are logged as present or null, not as addresses, so that a test can compare the log
// with fixed texts.
const char* out(const void* p) { return p ? "&" : "null"; }
// Logs the value the caller passed in, before the double overwrites it: a size query with 0 shows
// as &0.
std::string inOut(const uint32_t* p) { return p ? format("&%u", static_cast<unsigned>(*p)) : "null"; }
const char* buffer(const void* p) { return p ? "buf" : "null"; }
std::string quoted(const char* text) { return text ? "\"" + std::string(text) + "\"" : "null"; }

// Logs the call and tells whether a forced result replaces it.
bool enter(tState& s, const char* function, const std::string& arguments, int32_t& forced) {
  // The entry is written before the forced result is looked up, so forced calls appear in the log
  // too.
  s.m_Log.push_back(std::string(function) + "(" + arguments + ")");
  // This is the number of earlier calls. With m_Skip 1 the first call sees 0 and passes, and the
  // second sees 1 and is forced.
  const uint32_t calls = s.m_Calls[function]++;
  auto it = s.m_Forced.find(function);
  if (it == s.m_Forced.end() || calls < it->second.m_Skip) return false;
  forced = it->second.m_Result;
  return true;
}

// Overwrites an output on failure, so that a caller which uses the value despite the error code
// gets a conspicuous one. A null pointer is left alone.
template <typename T>
void garbage(T* value) {
  if (value) *value = static_cast<T>(KQDOUBLE_GARBAGE);
}

// The two-call text protocol: too small (or no buffer) stores the size needed.
int32_t deliverText(const tText& text, char* target, uint32_t* size, int32_t tooSmall) {
  // Without a size there is nowhere to store the length needed, so the result code is the whole
  // answer.
  if (size == nullptr) return tooSmall;
  // For "KQ-8840" this is 8 with the terminator and 7 without it.
  const uint32_t needed = static_cast<uint32_t>(text.m_Text.size()) + (text.m_Unterminated ? 0 : 1);
  if (target == nullptr || *size < needed) {
    *size = needed;
    return tooSmall;
  }
  std::memcpy(target, text.m_Text.data(), text.m_Text.size());
  if (!text.m_Unterminated) target[text.m_Text.size()] = '\0';
  *size = needed;
  return 0;
}

// The two-call list protocol with -313002.
int32_t deliverList(tState& s, const char* function, uint32_t* array, uint32_t* count) {
  if (count == nullptr) return KQDOUBLE_BRD_UNKNOWN;
  // A function whose list was not set gets an empty one here: a call with an array then succeeds
  // with count 0, while a call without an array still returns -313002.
  const std::vector<uint32_t>& values = s.m_Lists[function];
  const uint32_t needed = static_cast<uint32_t>(values.size());
  if (array == nullptr || *count < needed) {
    *count = needed;
    return -313002;
  }
  for (uint32_t i = 0; i < needed; ++i) array[i] = values[i];
  *count = needed;
  return 0;
}

constexpr int32_t kCntBufferTooSmall = -26930;

}  // namespace

// Runs the hook set for the function, outside the state's lock: the hook may call back into the
// code under test, which may call the doubles again.
void runHook(tState& s, const char* function) {
  // The hook is copied under the lock and called after its release. The mutex is not recursive, so
  // a hook that reached a double while it was held would deadlock.
  std::pair<kqdouble_hook, void*> hook{nullptr, nullptr};
  {
    std::lock_guard<std::mutex> guard(s.m_Lock);
    auto it = s.m_Hooks.find(function);
    if (it != s.m_Hooks.end()) hook = it->second;
  }
  if (hook.first) hook.first(hook.second);
}

// Opens each driver double. It declares s, guard, forced and isForced in the calling function, so
// the lock is held until that function returns. The hook runs first, which puts any calls it makes
// ahead of this one in the log. The log arguments are evaluated after the hook and so show what it
// may have changed.
#define KQDOUBLE_ENTER(name, ...)                         \
  tState& s = state();                                    \
  runHook(s, name);                                       \
  std::lock_guard<std::mutex> guard(s.m_Lock);            \
  int32_t forced = 0;                                     \
  const bool isForced = enter(s, name, format(__VA_ARGS__), forced)

extern "C" {

// Leaves the doubles with no answers but the two session numbers, and without forced results or
// hooks. A test therefore resets first and then sets its answers. Load counts start again at zero
// even for a library that is still loaded.
void kqdouble_reset(void) {
  tState& s = state();
  std::lock_guard<std::mutex> guard(s.m_Lock);
  s.m_CntSession = 7;
  s.m_CntStrings.clear();
  s.m_CntU32.clear();
  s.m_BrdSession = 5;
  s.m_Bridges.clear();
  s.m_BridgeU32.clear();
  s.m_BridgeSlotPaths.clear();
  s.m_Lists.clear();
  s.m_Forced.clear();
  s.m_Calls.clear();
  s.m_Loads.clear();
  s.m_Unloads.clear();
  s.m_Log.clear();
  s.m_Hooks.clear();
}

// One hook is kept per function: a new one replaces the old, and null removes it. The context is
// stored as a bare pointer, so it must outlive the calls that use it.
void kqdouble_setHook(const char* function, kqdouble_hook hook, void* context) {
  std::lock_guard<std::mutex> guard(state().m_Lock);
  if (hook) state().m_Hooks[function] = {hook, context};
  else state().m_Hooks.erase(function);
}

void kqdouble_setCntSession(uint32_t session) {
  std::lock_guard<std::mutex> guard(state().m_Lock);
  state().m_CntSession = session;
}
// The text is copied and must not be null.
void kqdouble_setCntString(uint32_t id, const char* text, int unterminated) {
  std::lock_guard<std::mutex> guard(state().m_Lock);
  state().m_CntStrings[id] = tText{text, unterminated != 0};
}
// The signed and floating-point getters answer from this value too.
void kqdouble_setCntU32(uint32_t id, uint32_t value) {
  std::lock_guard<std::mutex> guard(state().m_Lock);
  state().m_CntU32[id] = value;
}
void kqdouble_setBrdSession(uint32_t session) {
  std::lock_guard<std::mutex> guard(state().m_Lock);
  state().m_BrdSession = session;
}
// Adding the same slot path text again replaces its bridge.
void kqdouble_addBridge(const char* slotPathText, uint32_t bridge) {
  std::lock_guard<std::mutex> guard(state().m_Lock);
  state().m_Bridges[slotPathText] = bridge;
}
void kqdouble_setBridgeU32(uint32_t bridge, uint32_t id, uint32_t value) {
  std::lock_guard<std::mutex> guard(state().m_Lock);
  state().m_BridgeU32[{bridge, id}] = value;
}
void kqdouble_setBridgeSlotPath(uint32_t bridge, const char* text, int unterminated) {
  std::lock_guard<std::mutex> guard(state().m_Lock);
  state().m_BridgeSlotPaths[bridge] = tText{text, unterminated != 0};
}
// Copies the values, so the caller's array may go away afterwards.
void kqdouble_setList(const char* function, const uint32_t* values, uint32_t count) {
  std::lock_guard<std::mutex> guard(state().m_Lock);
  state().m_Lists[function].assign(values, values + count);
}
// The calls to skip are counted from the last reset, not from here. If the function was already
// called twice, a skip of 2 forces the very next call.
void kqdouble_forceResult(const char* function, uint32_t skip, int32_t result) {
  std::lock_guard<std::mutex> guard(state().m_Lock);
  state().m_Forced[function] = tForced{skip, result};
}

uint32_t kqdouble_logSize(void) {
  std::lock_guard<std::mutex> guard(state().m_Lock);
  return static_cast<uint32_t>(state().m_Log.size());
}
// The pointer leads into the log itself and the lock is released on return, so copy the text
// before anything adds to the log or resets it. An index past the end gives null.
const char* kqdouble_logEntry(uint32_t index) {
  std::lock_guard<std::mutex> guard(state().m_Lock);
  return index < state().m_Log.size() ? state().m_Log[index].c_str() : nullptr;
}
// A library that was not loaded since the last reset gives 0.
uint32_t kqdouble_loadCount(const char* library) {
  std::lock_guard<std::mutex> guard(state().m_Lock);
  return state().m_Loads[library];
}
uint32_t kqdouble_unloadCount(const char* library) {
  std::lock_guard<std::mutex> guard(state().m_Lock);
  return state().m_Unloads[library];
}

// Loads and unloads go into the same log as the driver calls, so a test can check their order
// against each other.
void kqdouble_noteLoad(const char* library) {
  std::lock_guard<std::mutex> guard(state().m_Lock);
  ++state().m_Loads[library];
  state().m_Log.push_back(std::string("load ") + library);
}
void kqdouble_noteUnload(const char* library) {
  std::lock_guard<std::mutex> guard(state().m_Lock);
  ++state().m_Unloads[library];
  state().m_Log.push_back(std::string("unload ") + library);
}

// Controller driver.

int32_t kqdouble_openController(uint32_t* session) {
  KQDOUBLE_ENTER("KQCNTDRV_openController", "%s", out(session));
  if (isForced) {
    if (forced < 0 && session) *session = 0xDEAD;  // a driver may write before it fails
    return forced;
  }
  if (session) *session = s.m_CntSession;
  return 0;
}

int32_t kqdouble_closeController(uint32_t session) {
  KQDOUBLE_ENTER("KQCNTDRV_closeController", "%u", session);
  return isForced ? forced : 0;
}

int32_t kqdouble_getAttributeUTF8(uint32_t session, uint32_t id, char* target, uint32_t* size) {
  KQDOUBLE_ENTER("KQCNTDRV_getAttributeUTF8", "%u,0x%08X,%s,%s", session, id, buffer(target), inOut(size).c_str());
  if (isForced) {
    // Fills the whole buffer offered with 'Z' and no terminator, as a failing driver might, and
    // leaves the size as it was. A forced result of zero or more writes nothing.
    if (forced < 0 && target && size) std::memset(target, 'Z', *size);
    return forced;
  }
  auto it = s.m_CntStrings.find(id);
  // A miss leaves the buffer and the size untouched.
  if (it == s.m_CntStrings.end()) return KQDOUBLE_CNT_UNKNOWN_ATTRIBUTE;
  return deliverText(it->second, target, size, kCntBufferTooSmall);
}

int32_t kqdouble_getAttributeU32(uint32_t session, uint32_t id, uint32_t* value) {
  KQDOUBLE_ENTER("KQCNTDRV_getAttributeU32", "%u,0x%08X,%s", session, id, out(value));
  if (isForced) {
    if (forced < 0) garbage(value);
    return forced;
  }
  auto it = s.m_CntU32.find(id);
  if (it == s.m_CntU32.end()) return KQDOUBLE_CNT_UNKNOWN_ATTRIBUTE;
  if (value) *value = it->second;
  return 0;
}

int32_t kqdouble_getAttributeI32(uint32_t session, uint32_t id, int32_t* value) {
  KQDOUBLE_ENTER("KQCNTDRV_getAttributeI32", "%u,0x%08X,%s", session, id, out(value));
  if (isForced) return forced;
  auto it = s.m_CntU32.find(id);
  if (it == s.m_CntU32.end()) return KQDOUBLE_CNT_UNKNOWN_ATTRIBUTE;
  // Reads the unsigned store: 0xFFFFFFFF comes back as -1.
  if (value) *value = static_cast<int32_t>(it->second);
  return 0;
}

int32_t kqdouble_getAttributeDBL(uint32_t session, uint32_t id, double* value) {
  KQDOUBLE_ENTER("KQCNTDRV_getAttributeDBL", "%u,0x%08X,%s", session, id, out(value));
  if (isForced) return forced;
  auto it = s.m_CntU32.find(id);
  if (it == s.m_CntU32.end()) return KQDOUBLE_CNT_UNKNOWN_ATTRIBUTE;
  // The added half makes the answer fractional, so a stored 3 gives 3.5 and a caller that cuts it
  // to an integer is noticed.
  if (value) *value = it->second + 0.5;
  return 0;
}

int32_t kqdouble_setAttributeUTF8(uint32_t session, uint32_t id, const char* text) {
  KQDOUBLE_ENTER("KQCNTDRV_setAttributeUTF8", "%u,0x%08X,%s", session, id, quoted(text).c_str());
  if (isForced) return forced;
  // A null text is stored as an empty one, though the log still shows null. Later reads of this id
  // return the new text.
  s.m_CntStrings[id] = tText{text ? text : "", false};
  return 0;
}

int32_t kqdouble_setAttributeU32(uint32_t session, uint32_t id, uint32_t value) {
  KQDOUBLE_ENTER("KQCNTDRV_setAttributeU32", "%u,0x%08X,%u", session, id, value);
  if (isForced) return forced;
  s.m_CntU32[id] = value;
  return 0;
}

int32_t kqdouble_updateFirmware2(uint32_t session, const char* image, uint32_t flags, uint32_t* progress) {
  KQDOUBLE_ENTER("KQCNTDRV_updateFirmware2", "%u,%s,%u,%s", session, quoted(image).c_str(), flags, out(progress));
  if (isForced) return forced;
  if (progress) *progress = 100;
  return 0;
}

int32_t kqdouble_performSelfTest(uint32_t session, int32_t* result) {
  KQDOUBLE_ENTER("KQCNTDRV_performSelfTest", "%u,%s", session, out(result));
  if (isForced) return forced;
  if (result) *result = 0;
  return 0;
}

// PCI bridge driver.

int32_t kqdouble_OpenSession(uint32_t value, uint32_t* session) {
  KQDOUBLE_ENTER("KqPciBrd_OpenSession", "%u,%s", value, out(session));
  if (isForced) {
    if (forced < 0) garbage(session);
    return forced;
  }
  if (session) *session = s.m_BrdSession;
  return 0;
}

int32_t kqdouble_CloseSession(uint32_t session) {
  KQDOUBLE_ENTER("KqPciBrd_CloseSession", "%u", session);
  return isForced ? forced : 0;
}

int32_t kqdouble_FindBridgesByPciIds(uint32_t session, uint32_t vendorId, uint32_t deviceId,
                                     uint32_t subsystemVendorId, uint32_t subsystemId, uint32_t* bridges,
                                     uint32_t* count) {
  KQDOUBLE_ENTER("KqPciBrd_FindBridgesByPciIds", "%u,0x%X,0x%X,0x%X,0x%X,%s,%s", session, vendorId, deviceId,
                 subsystemVendorId, subsystemId, buffer(bridges), inOut(count).c_str());
  if (isForced) return forced;
  return deliverList(s, "KqPciBrd_FindBridgesByPciIds", bridges, count);
}

int32_t kqdouble_FindBridgeByAddress(uint32_t session, uint32_t bus, uint32_t device, uint32_t function,
                                     uint32_t* bridge) {
  KQDOUBLE_ENTER("KqPciBrd_FindBridgeByAddress", "%u,%u,%u,%u,%s", session, bus, device, function, out(bridge));
  if (isForced) return forced;
  // Packs the address into the bridge number: bus 2, device 3, function 1 give 0x219.
  // kqdouble_GetBridgeAddress unpacks it again.
  if (bridge) *bridge = (bus << 8) | (device << 3) | function;
  return 0;
}

int32_t kqdouble_FindBridgeBySlotPath(uint32_t session, const char* slotPath, uint32_t* bridge) {
  KQDOUBLE_ENTER("KqPciBrd_FindBridgeBySlotPath", "%u,%s,%s", session, quoted(slotPath).c_str(), out(bridge));
  if (isForced) {
    if (forced < 0) garbage(bridge);
    return forced;
  }
  // A null slot path is looked up as the empty text, because a std::string key cannot be built
  // from null.
  auto it = s.m_Bridges.find(slotPath ? slotPath : "");
  if (it == s.m_Bridges.end()) {
    garbage(bridge);
    return -313003;
  }
  if (bridge) *bridge = it->second;
  return 0;
}

int32_t kqdouble_FindParentBridgeForBus(uint32_t session, uint32_t bus, uint32_t* bridge) {
  KQDOUBLE_ENTER("KqPciBrd_FindParentBridgeForBus", "%u,%u,%s", session, bus, out(bridge));
  if (isForced) return forced;
  // The answer depends on the input, so a wrong argument shows in the result: bus 3 gives 0x103.
  if (bridge) *bridge = 0x100 + bus;
  return 0;
}

int32_t kqdouble_GetBridgeParent(uint32_t session, uint32_t bridge, uint32_t* parent) {
  KQDOUBLE_ENTER("KqPciBrd_GetBridgeParent", "%u,0x%X,%s", session, bridge, out(parent));
  if (isForced) return forced;
  // The different offset tells a parent from the answer for a bus: bridge 0x42 gives 0x242.
  if (parent) *parent = 0x200 + bridge;
  return 0;
}

int32_t kqdouble_GetBridgeChildren(uint32_t session, uint32_t bridge, uint32_t* children, uint32_t* count) {
  KQDOUBLE_ENTER("KqPciBrd_GetBridgeChildren", "%u,0x%X,%s,%s", session, bridge, buffer(children),
                 inOut(count).c_str());
  if (isForced) return forced;
  return deliverList(s, "KqPciBrd_GetBridgeChildren", children, count);
}

int32_t kqdouble_GetBusChildren(uint32_t session, uint32_t bus, uint32_t* children, uint32_t* count) {
  KQDOUBLE_ENTER("KqPciBrd_GetBusChildren", "%u,%u,%s,%s", session, bus, buffer(children), inOut(count).c_str());
  if (isForced) return forced;
  return deliverList(s, "KqPciBrd_GetBusChildren", children, count);
}

int32_t kqdouble_GetRootBuses(uint32_t session, uint32_t* buses, uint32_t* count) {
  KQDOUBLE_ENTER("KqPciBrd_GetRootBuses", "%u,%s,%s", session, buffer(buses), inOut(count).c_str());
  if (isForced) return forced;
  return deliverList(s, "KqPciBrd_GetRootBuses", buses, count);
}

int32_t kqdouble_GetBridgeAddress(uint32_t session, uint32_t bridge, uint32_t* bus, uint32_t* device,
                                  uint32_t* function) {
  KQDOUBLE_ENTER("KqPciBrd_GetBridgeAddress", "%u,0x%X,%s,%s,%s", session, bridge, out(bus), out(device),
                 out(function));
  if (isForced) return forced;
  // For 0x219 this gives bus 2, device 3 and function 1.
  if (bus) *bus = bridge >> 8;
  if (device) *device = (bridge >> 3) & 0x1F;
  if (function) *function = bridge & 7;
  return 0;
}

int32_t kqdouble_GetBridgeSlotPath(uint32_t session, uint32_t bridge, char* target, uint32_t* size) {
  KQDOUBLE_ENTER("KqPciBrd_GetBridgeSlotPath", "%u,0x%X,%s,%s", session, bridge, buffer(target), inOut(size).c_str());
  if (isForced) {
    if (forced < 0 && target && size) std::memset(target, 'Z', *size);
    return forced;
  }
  // Slot paths by bridge are a store of their own; kqdouble_addBridge does not fill it.
  auto it = s.m_BridgeSlotPaths.find(bridge);
  if (it == s.m_BridgeSlotPaths.end()) return KQDOUBLE_BRD_UNKNOWN;
  // The bridge driver reports a short buffer with the same code as for lists, not with the
  // controller driver's.
  return deliverText(it->second, target, size, -313002);
}

int32_t kqdouble_GetBridgeIds(uint32_t session, uint32_t bridge, uint32_t* vendorId, uint32_t* deviceId,
                              uint32_t* subsystemVendorId, uint32_t* subsystemId) {
  KQDOUBLE_ENTER("KqPciBrd_GetBridgeIds", "%u,0x%X,%s,%s,%s,%s", session, bridge, out(vendorId), out(deviceId),
                 out(subsystemVendorId), out(subsystemId));
  if (isForced) return forced;
  // Four different values, so that outputs passed on in the wrong order are noticed.
  if (vendorId) *vendorId = 0x1234;
  if (deviceId) *deviceId = 0x5678;
  if (subsystemVendorId) *subsystemVendorId = 0x9ABC;
  if (subsystemId) *subsystemId = 0xDEF0;
  return 0;
}

int32_t kqdouble_SetAttributeU32(uint32_t session, uint32_t bridge, uint32_t id, uint32_t value) {
  KQDOUBLE_ENTER("KqPciBrd_SetAttributeU32", "%u,0x%X,0x%08X,%u", session, bridge, id, value);
  if (isForced) return forced;
  // A later kqdouble_GetAttributeU32 for the same bridge and id returns this value.
  s.m_BridgeU32[{bridge, id}] = value;
  return 0;
}

int32_t kqdouble_GetAttributeU32(uint32_t session, uint32_t bridge, uint32_t id, uint32_t* value) {
  KQDOUBLE_ENTER("KqPciBrd_GetAttributeU32", "%u,0x%X,0x%08X,%s", session, bridge, id, out(value));
  if (isForced) {
    if (forced < 0) garbage(value);
    return forced;
  }
  auto it = s.m_BridgeU32.find({bridge, id});
  if (it == s.m_BridgeU32.end()) {
    // Unlike the controller getters, a miss here also overwrites the output.
    garbage(value);
    return KQDOUBLE_BRD_UNKNOWN;
  }
  if (value) *value = it->second;
  return 0;
}

int32_t kqdouble_OpenBridge(uint32_t session, uint32_t bridge) {
  KQDOUBLE_ENTER("KqPciBrd_OpenBridge", "%u,0x%X", session, bridge);
  // No record of open bridges is kept, so opening twice or closing an unopened bridge succeeds
  // too; a test checks the pairing through the log.
  return isForced ? forced : 0;
}

int32_t kqdouble_CloseBridge(uint32_t session, uint32_t bridge) {
  KQDOUBLE_ENTER("KqPciBrd_CloseBridge", "%u,0x%X", session, bridge);
  return isForced ? forced : 0;
}

int32_t kqdouble_EepromUpdate(uint32_t session, uint32_t bridge, uint32_t region, uint32_t offset, const void* data,
                              uint32_t length, uint32_t flags, uint32_t* written) {
  KQDOUBLE_ENTER("KqPciBrd_EepromUpdate", "%u,0x%X,%u,%u,%s,%u,%u,%s", session, bridge, region, offset, buffer(data),
                 length, flags, out(written));
  if (isForced) return forced;
  // Reports the full length as written. The data is not read or stored, and the log shows just
  // whether a buffer was passed.
  if (written) *written = length;
  return 0;
}

}  // extern "C"
